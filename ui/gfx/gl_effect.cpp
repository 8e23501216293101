/*
 * Splits one effect text into named GLSL techniques, links a program for each, and keeps the
 * uniform values a caller sets. Build runs once, before anything else. The setters only store
 * values; Begin sends them to the current technique's program, so a value set between Begin and
 * End waits for the next Begin. Drawing belongs between those two calls, and the GL context must
 * be current throughout, destruction included.
 */
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <sstream>
#include <variant>

#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

// GLSL accepts #version only ahead of other code, so it goes in front of the prelude and the
// effect text carries none.
constexpr const char* kGlslVersion = "#version 330 core\n";

struct Technique {
  std::string name;
  std::string vertex, fragment;
  GLuint program = 0;
};

using Value = std::variant<glm::mat4, float, glm::vec4, Texture*>;

class GlEffect : public Effect {
 public:
  ~GlEffect() override {
    for (auto& t : techniques_) {
      if (t.program) glDeleteProgram(t.program);
    }
  }

  bool Build(const std::string& source, std::string* errors) {
    std::istringstream in(source);
    std::string line, prelude;
    enum { kPrelude, kVertex, kFragment, kOther } section = kPrelude;
    while (std::getline(in, line)) {
      // The marker is 10 characters long, so the name is looked for from there: "#technique Lit\r"
      // gives "Lit", the carriage return of a CRLF file trimmed. Lines between this one and the
      // next #vertex or #fragment are dropped.
      if (line.rfind("#technique", 0) == 0) {
        Technique t;
        std::size_t p = line.find_first_not_of(" \t", 10);
        t.name = p == std::string::npos ? "" : line.substr(p);
        while (!t.name.empty() && (t.name.back() == '\r' || t.name.back() == ' ')) t.name.pop_back();
        techniques_.push_back(std::move(t));
        section = kOther;
        continue;
      }
      if (line.rfind("#vertex", 0) == 0 && !techniques_.empty()) {
        section = kVertex;
        continue;
      }
      if (line.rfind("#fragment", 0) == 0 && !techniques_.empty()) {
        section = kFragment;
        continue;
      }
      switch (section) {
        case kPrelude:
          prelude += line + "\n";
          break;
        case kVertex:
          techniques_.back().vertex += line + "\n";
          break;
        case kFragment:
          techniques_.back().fragment += line + "\n";
          break;
        case kOther:
          break;
      }
    }
    if (techniques_.empty()) {
      if (errors) *errors = "no technique in the effect";
      return false;
    }
    for (auto& t : techniques_) {
      std::string err;
      // Both stages of each technique get the prelude, so declarations above the first #technique
      // are shared. After a failure the remaining programs stay 0, which the destructor skips.
      t.program = BuildProgram(kGlslVersion + prelude + t.vertex, kGlslVersion + prelude + t.fragment, &err);
      if (!t.program) {
        if (errors) *errors = "technique " + t.name + ": " + err;
        return false;
      }
    }
    current_ = 0;
    return true;
  }

  std::vector<std::string> Techniques() const override {
    std::vector<std::string> out;
    for (const auto& t : techniques_) out.push_back(t.name);
    return out;
  }

  // The first of several equal names wins; an unknown name leaves the current technique selected.
  bool SetTechnique(const std::string& name) override {
    for (std::size_t i = 0; i < techniques_.size(); ++i) {
      if (techniques_[i].name == name) {
        current_ = i;
        return true;
      }
    }
    return false;
  }

  bool SetMatrix(const std::string& name, const glm::mat4& m) override { return Set(name, m); }
  bool SetFloat(const std::string& name, float v) override { return Set(name, v); }
  bool SetVector(const std::string& name, const glm::vec4& v) override { return Set(name, v); }
  bool SetTexture(const std::string& name, Texture* texture) override { return Set(name, texture); }

  bool Begin() override {
    // The queued 2D drawing goes first.
    if (Context* c = ActiveContext()) c->DrawDirect();
    if (current_ >= techniques_.size()) return false;
    GLuint program = techniques_[current_].program;
    glUseProgram(program);
    // Only textures this program uses take a unit, in name order: "bump" and "skin" get 0 and 1,
    // but "skin" gets 0 when the program has no "bump".
    int unit = 0;
    for (const auto& [name, value] : values_) {
      GLint loc = glGetUniformLocation(program, name.c_str());
      if (loc < 0) continue;
      if (auto* m = std::get_if<glm::mat4>(&value)) {
        glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(*m));
      } else if (auto* f = std::get_if<float>(&value)) {
        glUniform1f(loc, *f);
      } else if (auto* v = std::get_if<glm::vec4>(&value)) {
        glUniform4fv(loc, 1, glm::value_ptr(*v));
      } else if (auto* t = std::get_if<Texture*>(&value)) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, TextureName(*t));
        glUniform1i(loc, unit);
        ++unit;
      }
    }
    glActiveTexture(GL_TEXTURE0);
    return true;
  }

  void End() override { glUseProgram(0); }

 private:
  // Accepts a name that at least one technique uses, not just the current one, so values survive a
  // switch of technique and Begin skips those its program lacks. A uniform the GLSL compiler
  // dropped as unused counts as unknown.
  bool Set(const std::string& name, Value v) {
    bool known = false;
    for (const auto& t : techniques_) {
      if (glGetUniformLocation(t.program, name.c_str()) >= 0) known = true;
    }
    if (!known) return false;
    values_[name] = v;
    return true;
  }

  std::vector<Technique> techniques_;
  std::size_t current_ = 0;
  std::map<std::string, Value> values_;
};

}  // namespace

std::unique_ptr<Effect> MakeEffect(const std::string& source, std::string* errors) {
  auto effect = std::make_unique<GlEffect>();
  if (!effect->Build(source, errors)) return nullptr;
  return effect;
}

}  // namespace gfx::gl
