// A mesh loaded from a model file (DirectX .x and the other formats assimp
// reads): one subset per material, each with its diffuse colour and at most one
// texture, drawn one subset at a time with the current effect.
//
// The vertex layout given to the effect: location 0 position (vec3), 1 normal
// (vec3), 2 texture coordinate (vec2).
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "ui/gfx/texture.h"

namespace gfx {

struct MeshMaterial {
  glm::vec4 diffuse{1, 1, 1, 1};
  std::string texture_file;    // as the model names it; empty for none
  Texture* texture = nullptr;  // loaded from beside the model; owned by the mesh
};

class Mesh {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  virtual ~Mesh() = default;

  virtual int SubsetCount() const = 0;
  virtual const MeshMaterial& Material(int subset) const = 0;
  virtual int VertexCount() const = 0;
  virtual int TriangleCount() const = 0;
  // Draws the triangles of one subset with whatever program is bound.
  virtual void DrawSubset(int subset) = 0;
  // The corners of every triangle in model space, three a triangle, as they
  // are drawn (for measuring how far the mesh moves on the screen). Empty
  // when the mesh does not keep them.
  virtual const std::vector<glm::vec3>& Corners() const {
    static const std::vector<glm::vec3> kNone;
    return kNone;
  }
};

}  // namespace gfx
