/*
 * Turns a model file into GL buffers that can be drawn one material at a time. The bytes are read
 * through the platform layer and parsed by Assimp, and the result is regrouped by material into
 * vertex and index lists, each uploaded under its own vertex array. Triangle corners also stay in
 * main memory for callers that need the geometry. Loading, drawing and destruction all call GL
 * directly, so each needs the context current.
 */
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <epoxy/gl.h>

#include <assimp/Importer.hpp>

#include "platform/env.h"
#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

// Uploaded byte for byte: the attribute offsets and stride in Load are taken from this layout, so
// a change here needs a matching one there.
struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// Owns its texture, while material.texture is only a borrowed pointer to it, valid as long as the
// mesh lives.
struct Subset {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei index_count = 0;
  MeshMaterial material;
  std::unique_ptr<Texture> texture;
};

class GlMesh : public Mesh {
 public:
  ~GlMesh() override {
    for (auto& s : subsets_) {
      glDeleteBuffers(1, &s.vbo);
      glDeleteBuffers(1, &s.ibo);
      glDeleteVertexArrays(1, &s.vao);
    }
  }

  // Run once per object, since corners and counts are added to, not reset. Every failure returns
  // before any GL object is made, and *error is written without a null check.
  bool Load(Device* device, const std::string& path, std::string* error) {
    std::string bytes;
    if (!platform::CurrentEnv()->ReadFile(path, &bytes)) {
      *error = "the file cannot be read";
      return false;
    }
    // An import from memory has no file name, so the extension is passed to help pick the format:
    // "models/tree.obj" gives "obj".
    std::string hint;
    std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos) hint = path.substr(dot + 1);
    // The importer owns the scene, so whatever the mesh keeps must be copied out before Load
    // returns. Pre-transforming bakes the node transforms into the vertices, which lets the loops
    // below read the meshes without walking the node tree.
    Assimp::Importer importer;
    // The model keeps the left-handed coordinates and top-left texture origin
    // it was made with; the scene's matrices are left-handed too.
    const aiScene* scene =
        importer.ReadFileFromMemory(bytes.data(), bytes.size(),
                                    aiProcess_Triangulate | aiProcess_GenNormals | aiProcess_JoinIdenticalVertices |
                                        aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded,
                                    hint.c_str());
    if (scene == nullptr) {
      *error = std::string("not a mesh the importer reads (") + importer.GetErrorString() + ")";
      return false;
    }
    if (scene->mNumMeshes == 0) {
      *error = "the file holds no mesh";
      return false;
    }
    std::string folder;
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) folder = path.substr(0, slash + 1);

    // One subset per material, in material order, as the model file lists them.
    subsets_.resize(scene->mNumMaterials > 0 ? scene->mNumMaterials : 1);
    std::vector<std::vector<MeshVertex>> vertices(subsets_.size());
    std::vector<std::vector<unsigned>> indices(subsets_.size());
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[m];
      unsigned k = mesh->mMaterialIndex < subsets_.size() ? mesh->mMaterialIndex : 0;
      // Meshes sharing a material share one vertex list, so their indices are shifted. If the
      // first brings 10 vertices, the second has base 10 and its index 2 becomes 12.
      unsigned base = static_cast<unsigned>(vertices[k].size());
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        // Zeroed first, so a mesh without normals or texture coordinates uploads zeros.
        MeshVertex mv{};
        mv.position[0] = mesh->mVertices[v].x;
        mv.position[1] = mesh->mVertices[v].y;
        mv.position[2] = mesh->mVertices[v].z;
        if (mesh->mNormals) {
          mv.normal[0] = mesh->mNormals[v].x;
          mv.normal[1] = mesh->mNormals[v].y;
          mv.normal[2] = mesh->mNormals[v].z;
        }
        if (mesh->mTextureCoords[0]) {
          mv.uv[0] = mesh->mTextureCoords[0][v].x;
          mv.uv[1] = mesh->mTextureCoords[0][v].y;
        }
        vertices[k].push_back(mv);
      }
      for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        // Triangulation leaves points and lines as they are; they are skipped here, though their
        // vertices still count.
        if (face.mNumIndices != 3) continue;
        for (int i = 0; i < 3; ++i) {
          indices[k].push_back(base + face.mIndices[i]);
          const aiVector3D& at = mesh->mVertices[face.mIndices[i]];
          // Shared vertices are repeated, giving three entries per triangle in mesh order, not
          // subset order.
          corners_.emplace_back(at.x, at.y, at.z);
        }
      }
      vertex_count_ += static_cast<int>(mesh->mNumVertices);
    }
    for (std::size_t k = 0; k < subsets_.size(); ++k) {
      Subset& s = subsets_[k];
      // False only for the single subset made when the scene lists no materials, which keeps the
      // default material.
      if (k < scene->mNumMaterials) {
        const aiMaterial* mat = scene->mMaterials[k];
        aiColor4D diffuse;
        if (mat->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) {
          s.material.diffuse = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
        }
        aiString file;
        if (mat->GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS) {
          s.material.texture_file = file.C_Str();
          // Texture names stay inside the model's folder.
          std::string name = s.material.texture_file;
          // Cuts at either kind of slash: "art\bark.png" in "models/tree.obj" loads
          // "models/bark.png", while texture_file keeps the name as written.
          std::size_t cut = name.find_last_of("/\\");
          if (cut != std::string::npos) name = name.substr(cut + 1);
          if (!name.empty() && name != "." && name != "..") {
            s.texture = device->LoadTexture(folder + name);
            s.material.texture = s.texture.get();
          }
        }
      }
      s.index_count = static_cast<GLsizei>(indices[k].size());
      triangle_count_ += s.index_count / 3;
      glGenVertexArrays(1, &s.vao);
      glGenBuffers(1, &s.vbo);
      glGenBuffers(1, &s.ibo);
      glBindVertexArray(s.vao);
      glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices[k].size() * sizeof(MeshVertex)), vertices[k].data(),
                   GL_STATIC_DRAW);
      // The vertex array records this binding, so it must be bound already; DrawSubset then needs
      // to bind only the vertex array.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices[k].size() * sizeof(unsigned)), indices[k].data(),
                   GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
      glBindVertexArray(0);
    }
    return true;
  }

  int SubsetCount() const override { return static_cast<int>(subsets_.size()); }
  // An index out of range throws, negative ones included, as they become huge when cast;
  // DrawSubset ignores them instead.
  const MeshMaterial& Material(int subset) const override { return subsets_.at(std::size_t(subset)).material; }
  int VertexCount() const override { return vertex_count_; }
  int TriangleCount() const override { return triangle_count_; }
  const std::vector<glm::vec3>& Corners() const override { return corners_; }

  void DrawSubset(int subset) override {
    if (subset < 0 || std::size_t(subset) >= subsets_.size()) return;
    const Subset& s = subsets_[std::size_t(subset)];
    // A material no triangle uses still has its subset, so that subset numbers match material
    // numbers.
    if (s.index_count == 0) return;
    glBindVertexArray(s.vao);
    if (Context* c = ActiveContext()) c->DrawDirect();
    glDrawElements(GL_TRIANGLES, s.index_count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
  }

 private:
  std::vector<Subset> subsets_;
  std::vector<glm::vec3> corners_;
  int vertex_count_ = 0, triangle_count_ = 0;
};

}  // namespace

std::unique_ptr<Mesh> MakeMesh(Device* device, const std::string& path, std::string* error) {
  auto mesh = std::make_unique<GlMesh>();
  // Gives Load somewhere to write its reason even when the caller passes a null error.
  std::string why;
  if (!mesh->Load(device, path, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  return mesh;
}

}  // namespace gfx::gl
