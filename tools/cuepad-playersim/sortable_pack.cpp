/*
 * Runs a sibling executable as a child process to build two index files, and reports success only
 * when it exited with 0 and both files exist. The call blocks until the child ends. Each failure
 * returns false with its own error text, checked in order: tool executable, start, wait, exit
 * status, files.
 */
#include "tools/cuepad-playersim/sortable_pack.h"

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace playersim {
namespace {

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool MakeSortable(const std::string& playlist_path, const std::string& out_dir, int index_mode, std::string* error) {
  std::string tool = ProgramFolder() + "/" + kCatalogueToolName;
  if (access(tool.c_str(), X_OK) != 0) {
    *error = "--sortable needs " + tool;
    return false;
  }
  std::vector<std::string> args = {tool, "pack", playlist_path, out_dir, "--index-mode", std::to_string(index_mode)};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The tool prints its build.txt line; our stdout carries only the
  // "listening" line that callers wait for.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = "cannot start " + tool;
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *error = "lost " + tool;
      return false;
    }
  }
  // A child that was created but could not execute the tool may show up here, as exit status 127,
  // instead of as a spawn error.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = tool + " pack failed";
    return false;
  }
  if (!IsFile(out_dir + "/sortable.zip") || !IsFile(out_dir + "/build.txt")) {
    *error = tool + " pack made no sortable.zip and build.txt in " + out_dir;
    return false;
  }
  return true;
}

}  // namespace playersim
