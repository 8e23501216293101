// An effect in the manner of the D3DX effect: a GLSL program pair read from one
// file, chosen by technique name, with parameters set by name.
//
// File format: sections start with a line "#technique NAME", "#vertex" or
// "#fragment"; a vertex and a fragment section after a technique line make
// that technique's program. Lines before the first technique are shared: they
// are put before every section (a place for uniforms and helpers). Each
// section is compiled as "#version 330 core" followed by its text.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "ui/gfx/texture.h"

namespace gfx {

class Effect {
 public:
  Effect() = default;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;
  virtual ~Effect() = default;

  virtual std::vector<std::string> Techniques() const = 0;
  // Makes the named technique current. False when there is none by that name.
  virtual bool SetTechnique(const std::string& name) = 0;

  // Parameters are uniforms of the current technique's program, kept by name
  // and applied to every technique. False when no technique has the name.
  virtual bool SetMatrix(const std::string& name, const glm::mat4& m) = 0;
  virtual bool SetFloat(const std::string& name, float v) = 0;
  virtual bool SetVector(const std::string& name, const glm::vec4& v) = 0;
  virtual bool SetTexture(const std::string& name, Texture* texture) = 0;

  // Binds the current technique and its parameters for the draws that follow.
  virtual bool Begin() = 0;
  virtual void End() = 0;

  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}
};

}  // namespace gfx
