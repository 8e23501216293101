// CRoomScene: the slowly turning 3D room behind the dialogs.
//
// The room is the mesh "media/custom.x" of the data folder when that file
// exists (a venue's own), else "media/room.x", drawn with the effect
// "media/CustomUI.fx" (technique RenderScene; parameters
// g_mWorldViewProjection, g_mWorld, g_fTime, g_txScene), one subset per
// material with the material's texture. It is seen from (0, 1.5, -7) towards
// (0, 0.2, 0), left-handed, through the projection the device reset gives;
// every frame move turns it about the vertical axis. The camera's world
// matrix stays the identity: the camera is never moved.
//
// A missing or unusable effect fails device creation with a message that
// names the file and the error; a missing room draws nothing. Before loading,
// what the data folder lacks of the program's own room files is copied in
// (room_files.h).
//
// Window thread only.
#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <string>

#include "ui/view_parts.h"

inline constexpr char kSceneEffectFile[] = "media/CustomUI.fx";
inline constexpr char kCustomRoomFile[] = "media/custom.x";
inline constexpr char kDefaultRoomFile[] = "media/room.x";
inline constexpr char kSceneTechnique[] = "RenderScene";

class CRoomScene : public IViewScene {
 public:
  CRoomScene();
  ~CRoomScene() override;

  bool OnCreated(gfx::Device* device) override;
  void OnReset(float fov, float aspect, float near_plane, float far_plane, int width, int height) override;
  void OnLost() override;
  void OnDestroyed() override;
  void Turn(float angle) override;
  void SetTime(double seconds) override { m_time = seconds; }
  void Render() override;
  bool HandleInput(const gfx::InputEvent&) override { return false; }
  bool Animating() const override { return m_mesh != nullptr; }

  // The starting view matrix (the look-at), and the state (tests).
  static glm::mat4 InitialViewMatrix();
  const glm::mat4& ViewMatrix() const { return m_viewMatrix; }
  const glm::mat4& Projection() const { return m_projection; }
  // The file the room was loaded from; empty when none.
  const std::string& RoomFile() const { return m_roomFile; }

 private:
  double m_time = 0;  // g_fTime
  gfx::Device* m_device = nullptr;
  std::unique_ptr<gfx::Effect> m_effect;
  std::unique_ptr<gfx::Mesh> m_mesh;
  std::string m_roomFile;
  glm::mat4 m_world{1.0f};
  glm::mat4 m_viewMatrix{1.0f};
  glm::mat4 m_projection{1.0f};
};

std::unique_ptr<IViewScene> MakeRoomScene();
