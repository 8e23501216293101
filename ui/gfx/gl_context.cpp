/*
 * Collects 2D triangles and clears in a queue and turns them into GL calls as late as possible.
 * Clear and DrawTriangles only append; Send binds the target and replays the queue in order from
 * one vertex upload. At the end of a frame the caller asks FrameUnchanged, then calls DropFrame if
 * the queue equals the last frame's, or else EndFrame, which sends it and keeps it for the next
 * comparison. Drawing that bypasses the queue or splits it marks the frame as not comparable.
 * BeginAside and EndAside park a half-built frame while another target is drawn.
 */
#include <epoxy/gl.h>

#include <cstring>

#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

// Positions are in pixels from the top left, with y flipped for GL: on an 800 by 600 screen (0, 0)
// becomes (-1, 1) and (800, 600) becomes (1, -1).
const char* kVertex2D = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment2D = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// Plain fills: the same colour as the textured program gives with the white
// texture (1.0 times the vertex colour), without a texture fetch per pixel,
// which the software rasteriser pays for dearly.
const char* kFillFragment2D = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Returns 0 on failure, with the driver's log appended to errors when the caller passes one.
unsigned Compile(GLenum kind, const std::string& source, std::string* errors) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    if (errors) *errors += log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned BuildProgram(const std::string& vertex, const std::string& fragment, std::string* errors) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, errors);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, errors);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked here; GL frees it with the program, so failure below needs
  // to delete the program alone.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    if (errors) *errors += log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

namespace {
// Queued draws name a texture by its id, so new contents under the same id would look the same.
// This count lets FrameUnchanged tell the difference.
unsigned g_texture_changes = 0;
Context* g_active = nullptr;
}  // namespace

unsigned TextureChanges() { return g_texture_changes; }
void NoteTextureChange() { ++g_texture_changes; }
Context* ActiveContext() { return g_active; }

Context::~Context() {
  if (g_active == this) g_active = nullptr;
  if (program_) glDeleteProgram(program_);
  if (fill_program_) glDeleteProgram(fill_program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool Context::Init() {
  std::string errors;
  program_ = BuildProgram(kVertex2D, kFragment2D, &errors);
  if (!program_) return false;
  fill_program_ = BuildProgram(kVertex2D, kFillFragment2D, &errors);
  if (!fill_program_) return false;
  screen_uniform_ = glGetUniformLocation(program_, "u_screen");
  texture_uniform_ = glGetUniformLocation(program_, "u_texture");
  fill_screen_uniform_ = glGetUniformLocation(fill_program_, "u_screen");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Attribute numbers match the layout locations in the vertex shader. Each pointer call records
  // the buffer bound at that moment, so vbo_ must be bound first. The colour bytes are normalised:
  // 255 reaches the shader as 1.0.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                        reinterpret_cast<void*>(offsetof(Vertex2D, rgba)));
  glBindVertexArray(0);
  g_active = this;
  return true;
}

// An op whose count stays 0 is a clear, which is why DrawTriangles must never queue an empty draw.
void Context::Clear(Color color, float depth) {
  g_active = this;
  Op op;
  op.first = static_cast<std::uint32_t>(vertices_.size());
  op.clear_color = color;
  op.clear_depth = depth;
  ops_.push_back(op);
}

// Joins a draw to the op before it when texture and blend agree: 6 vertices after an op with first
// 0 and count 6 make that op's count 12. A clear in between prevents the join.
void Context::DrawTriangles(const Vertex2D* vertices, std::size_t count, unsigned texture, bool blend) {
  if (count == 0 || width <= 0 || height <= 0) return;
  g_active = this;
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices, vertices + count);
  // Triangles of one draw are drawn in order, as separate draws would be.
  if (!ops_.empty() && ops_.back().count != 0 && ops_.back().texture == texture && ops_.back().blend == blend &&
      ops_.back().first + ops_.back().count == first) {
    ops_.back().count += static_cast<std::uint32_t>(count);
    return;
  }
  Op op;
  op.first = first;
  op.count = static_cast<std::uint32_t>(count);
  op.texture = texture;
  op.blend = blend;
  ops_.push_back(op);
}

// Runs the callback once until bound_ is reset, at a frame's end or on entering or leaving an
// aside.
void Context::BindTarget() {
  if (bound_) return;
  bound_ = true;
  if (bind_target) bind_target();
}

// Leaves the queue filled, since EndFrame keeps it for comparison; Submit is the one that empties
// it. The target is bound even with nothing queued, which DrawDirect relies on.
void Context::Send() {
  BindTarget();
  if (ops_.empty()) return;
  sent_ = true;
  bool uploaded = false, state_set = false, blend = false;
  unsigned program = 0, texture = 0;
  for (const Op& op : ops_) {
    if (op.count == 0) {
      glViewport(0, 0, width, height);
      glClearColor(RedOf(op.clear_color) / 255.0f, GreenOf(op.clear_color) / 255.0f, BlueOf(op.clear_color) / 255.0f,
                   AlphaOf(op.clear_color) / 255.0f);
      glClearDepth(op.clear_depth);
      // The device clears a depth buffer made in mid-frame to this value.
      last_clear_depth_ = op.clear_depth;
      // glClear leaves depth untouched while the depth mask is off.
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      continue;
    }
    if (!uploaded) {
      uploaded = true;
      glBindVertexArray(vao_);
      glBindBuffer(GL_ARRAY_BUFFER, vbo_);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex2D)), vertices_.data(), GL_STREAM_DRAW);
    }
    if (!state_set) {
      state_set = true;
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
      // 0.75, where the colour factors would give 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // The opposite of the first draw's value forces the test below to set GL's blend state,
      // whatever it was.
      blend = !op.blend;  // set below
      glUseProgram(program_);
      glUniform2f(screen_uniform_, float(width), float(height));
      glUniform1i(texture_uniform_, 0);
      glUseProgram(fill_program_);
      glUniform2f(fill_screen_uniform_, float(width), float(height));
      program = fill_program_;
      glActiveTexture(GL_TEXTURE0);
    }
    if (op.blend != blend) {
      blend = op.blend;
      blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    }
    const unsigned want = op.texture ? program_ : fill_program_;
    if (want != program) {
      program = want;
      glUseProgram(program);
    }
    if (op.texture != 0 && op.texture != texture) {
      texture = op.texture;
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glDrawArrays(GL_TRIANGLES, GLint(op.first), GLsizei(op.count));
  }
  if (uploaded) glBindVertexArray(0);
}

void Context::Submit() {
  Send();
  ops_.clear();
  vertices_.clear();
}

// Sends the queue while the texture still has the contents its queued draws were meant to sample.
void Context::SubmitIfUsing(unsigned texture) {
  for (const Op& op : ops_) {
    if (op.count != 0 && op.texture == texture) {
      Submit();
      return;
    }
  }
}

// Queued draws go out first, so that what the caller draws with GL itself lands on top of them.
void Context::DrawDirect() {
  Submit();
  direct_ = true;
}

// There is one aside_ slot, so asides cannot nest; GlLayer::Begin refuses while another layer is
// active.
void Context::BeginAside() {
  aside_.ops.swap(ops_);
  aside_.vertices.swap(vertices_);
  aside_.sent = sent_;
  aside_.direct = direct_;
  ops_.clear();
  vertices_.clear();
  sent_ = direct_ = bound_ = false;
}

void Context::EndAside() {
  // Must run while the aside's target is still the chosen one: GlLayer::End resets the device's
  // layer only afterwards.
  Submit();
  ops_.swap(aside_.ops);
  vertices_.swap(aside_.vertices);
  aside_.ops.clear();
  aside_.vertices.clear();
  sent_ = aside_.sent;
  direct_ = aside_.direct;
  bound_ = false;
  // The aside's target has new contents, so a frame showing it with the same quad must not pass
  // for unchanged.
  NoteTextureChange();
}

bool Context::FrameUnchanged() const {
  return last_valid_ && !sent_ && !direct_ && last_texture_changes_ == g_texture_changes && ops_ == last_ops_ &&
         vertices_.size() == last_vertices_.size() &&
         (vertices_.empty() ||
          std::memcmp(vertices_.data(), last_vertices_.data(), vertices_.size() * sizeof(Vertex2D)) == 0);
}

void Context::EndFrame() {
  // Only a frame sent whole, by the queue alone, can stand for what the
  // screen shows.
  const bool whole = !sent_ && !direct_;
  Send();
  last_ops_.swap(ops_);
  last_vertices_.swap(vertices_);
  ops_.clear();
  vertices_.clear();
  last_valid_ = whole;
  last_texture_changes_ = g_texture_changes;
  sent_ = direct_ = bound_ = false;
}

// Leaves the last_ members alone: they still describe what the screen shows.
void Context::DropFrame() {
  ops_.clear();
  vertices_.clear();
  sent_ = direct_ = bound_ = false;
}

}  // namespace gfx::gl
