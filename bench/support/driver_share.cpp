#include "bench/support/driver_share.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace bench_support {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Functions of ui/gfx whose GL calls make storage of a size we choose. The
// names are as the debug information gives them: short for inlined frames,
// qualified for the others.
constexpr std::string_view kOurGlObjectMakers[] = {"GlTexture", "Upload",    "RestoreCopy", "ApplyFilter",
                                                   "SetFilter", "Make",      "MakeTargets", "MakeDepth",
                                                   "Load",      "CreateLayer"};
constexpr std::string_view kOurGlFiles[] = {"/ui/gfx/gl_texture.cpp", "/ui/gfx/gl_device.cpp", "/ui/gfx/gl_mesh.cpp"};

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool IsGlObjectMaker(std::string_view function, std::string_view file) {
  bool our_file = false;
  for (std::string_view f : kOurGlFiles) our_file = our_file || EndsWith(file, f);
  if (!our_file) return false;
  for (std::string_view name : kOurGlObjectMakers) {
    if (function == name) return true;
    // "gfx::gl::(anonymous namespace)::GlLayer::Make(int, int)"
    const std::size_t at = function.find(std::string(name) + "(");
    if (at != std::string_view::npos && at >= 2 && function.substr(at - 2, 2) == "::") return true;
  }
  return false;
}

std::uint64_t Hex(std::string_view s, std::size_t* pos) {
  while (*pos < s.size() && s[*pos] == ' ') ++*pos;
  std::uint64_t v = 0;
  for (; *pos < s.size() && s[*pos] != ' '; ++*pos) {
    const char c = s[*pos];
    v = v * 16 + std::uint64_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

}  // namespace

bool IsDriverLibrary(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  for (std::string_view lib : {"swrast_dri.so", "libgallium", "libLLVM", "libGLX_mesa.so", "libGLX.so", "libGL.so",
                               "libglapi.so", "libGLdispatch.so", "libEGL", "libz3.so", "libdrm", "libxshmfence.so",
                               "libsensors.so", "libelf", "libedit.so"}) {
    if (name.substr(0, lib.size()) == lib) return true;
  }
  return path.find("/dri/") != std::string::npos && EndsWith(name, "_dri.so");
}

MappedShare ReadMappedShare(int pid) {
  MappedShare out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  if (!in) return out;
  std::string line, name;
  long driver_kb = 0, picture_kb = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // A mapping's first line: "start-end perms offset dev inode   path".
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      std::size_t field = 0, pos = 0;
      while (field < 5 && pos != std::string::npos) {
        pos = line.find_first_not_of(' ', line.find(' ', pos));
        ++field;
      }
      name = pos == std::string::npos ? std::string() : line.substr(pos);
      continue;
    }
    if (line.rfind("Rss:", 0) != 0) continue;
    const long kb = std::atol(line.c_str() + 4);
    if (name.rfind("/SYSV", 0) == 0) {
      picture_kb += kb;
    } else if (!name.empty() && name[0] == '/' && IsDriverLibrary(name)) {
      driver_kb += kb;
    }
  }
  out.ok = true;
  out.driver_libraries_mb = driver_kb / 1024.0;
  out.window_picture_mb = picture_kb / 1024.0;
  return out;
}

// The recording's lines (heaptrack's interpreted format): "s LEN TEXT"
// strings (numbered from 1), "i IP MODULE [FUNCTION FILE LINE]..." code
// addresses (from 1; one function/file/line triple per inlined frame, the
// innermost first), "t IP PARENT" call-stack nodes (from 1; PARENT towards
// main), "a SIZE TRACE" allocation kinds (from 0), "+ KIND" an allocation,
// "- KIND" its release. Numbers are hexadecimal.
HeapShare ReadHeaptrackShare(const std::string& path) {
  HeapShare out;
  std::ifstream in(path);
  if (!in) return out;
  enum Owner : std::uint8_t { kOurs, kDriver, kOurGlObject };
  std::vector<std::string> strings(1);
  std::vector<bool> ip_driver(1, false);
  std::vector<bool> ip_ours(1, false);      // in the client's own program
  std::vector<bool> ip_gl_maker(1, false);  // one of kOurGlObjectMakers
  // Per stack node: whether it passes through the driver, and whether the
  // innermost of our frames above the driver makes a GL object.
  std::vector<bool> node_driver(1, false), node_maker(1, false);
  std::vector<std::pair<std::uint64_t, Owner>> kinds;
  std::int64_t live[3] = {0, 0, 0};
  std::int64_t total = 0, peak = 0;
  std::int64_t at_peak[3] = {0, 0, 0};
  std::string program;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    const std::string_view l(line);
    std::size_t pos = 2;
    switch (l[0]) {
      case '+':
      case '-': {
        const std::uint64_t k = Hex(l, &pos);
        if (k >= kinds.size()) break;
        const auto [size, owner] = kinds[k];
        const std::int64_t d = l[0] == '+' ? std::int64_t(size) : -std::int64_t(size);
        live[owner] += d;
        total += d;
        if (total > peak) {
          peak = total;
          for (int i = 0; i < 3; ++i) at_peak[i] = live[i];
        }
        break;
      }
      case 'a': {
        const std::uint64_t size = Hex(l, &pos), node = Hex(l, &pos);
        Owner o = kOurs;
        if (node < node_driver.size() && node_driver[node]) o = node_maker[node] ? kOurGlObject : kDriver;
        kinds.emplace_back(size, o);
        break;
      }
      case 't': {
        const std::uint64_t ip = Hex(l, &pos), parent = Hex(l, &pos);
        const bool ip_ok = ip < ip_driver.size(), parent_ok = parent < node_driver.size();
        const bool parent_driver = parent_ok && node_driver[parent];
        const bool driver = (ip_ok && ip_driver[ip]) || parent_driver;
        // Walking from main inwards, the last of our frames before the driver
        // decides; once in the driver, it stays decided.
        bool maker = parent_ok && node_maker[parent];
        if (!parent_driver && ip_ok && ip_ours[ip]) maker = ip_gl_maker[ip];
        node_driver.push_back(driver);
        node_maker.push_back(maker);
        break;
      }
      case 'i': {
        Hex(l, &pos);
        const std::uint64_t module = Hex(l, &pos);
        const std::string& mod = module < strings.size() ? strings[module] : strings[0];
        const bool ours = !program.empty() && mod == program;
        bool maker = false;
        while (ours && pos < l.size()) {
          const std::uint64_t fn = Hex(l, &pos), file = Hex(l, &pos);
          Hex(l, &pos);
          if (fn < strings.size() && file < strings.size()) maker = maker || IsGlObjectMaker(strings[fn], strings[file]);
        }
        ip_driver.push_back(IsDriverLibrary(mod));
        ip_ours.push_back(ours);
        ip_gl_maker.push_back(maker);
        break;
      }
      case 's': {
        const std::size_t space = l.find(' ', 2);
        strings.emplace_back(space == std::string_view::npos ? std::string() : std::string(l.substr(space + 1)));
        break;
      }
      case 'X': {
        // "X PROGRAM ARGS...": the client's own module is the program's file.
        const std::size_t end = l.find(' ', 2);
        program = std::string(l.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
        break;
      }
      default:
        break;
    }
  }
  out.ok = peak > 0;
  out.peak_mb = double(peak) / kMiB;
  out.driver_mb = double(at_peak[kDriver]) / kMiB;
  out.our_gl_objects_mb = double(at_peak[kOurGlObject]) / kMiB;
  return out;
}

}  // namespace bench_support
