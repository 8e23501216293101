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
// The room turns slowly: most frames would draw it where the last one did,
// give or take a fraction of a pixel. So it is drawn into a layer of the
// device (gfx::Layer) and that layer is shown, pixel for pixel, until the
// room has turned by the step that moves some part of it on the screen by
// kVisibleStepPixels; then it is drawn again at its angle of that moment.
// The step comes from the mesh itself, seen from the eye at every angle of
// its turn, through the projection and the back buffer's size. Without a
// layer (a device that keeps none) or a step (a mesh that gives no corners)
// the room is drawn in every frame.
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
#include <vector>

#include "ui/view_parts.h"

inline constexpr char kSceneEffectFile[] = "media/CustomUI.fx";
inline constexpr char kCustomRoomFile[] = "media/custom.x";
inline constexpr char kDefaultRoomFile[] = "media/room.x";
inline constexpr char kSceneTechnique[] = "RenderScene";
// The largest move on the screen, in pixels, that a frame may leave unshown.
inline constexpr double kVisibleStepPixels = 1.0;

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
  bool Animating() const override { return m_mesh != nullptr && m_step <= 0; }
  void SetClearColor(gfx::Color color) override { m_clearColor = color; }
  double TurnToVisibleMove() const override;
  void DeferRedraw() override { m_deferRedraw = true; }

  // The turn (radians) after which some point of the triangles (corners,
  // three a triangle) seen through projection × view moves by pixels on a
  // back buffer of width × height, the largest move over the whole turn;
  // 0 when none of them is on the screen.
  static double VisibleStep(const std::vector<glm::vec3>& corners, const glm::mat4& view, const glm::mat4& projection,
                            int width, int height, double pixels);
  // The room's turn so far (radians), and the step it is drawn again at.
  double Angle() const { return m_angle; }
  double Step() const { return m_step; }

  // The starting view matrix (the look-at), and the state (tests).
  static glm::mat4 InitialViewMatrix();
  const glm::mat4& ViewMatrix() const { return m_viewMatrix; }
  const glm::mat4& Projection() const { return m_projection; }
  // The file the room was loaded from; empty when none.
  const std::string& RoomFile() const { return m_roomFile; }

 private:
  void DrawRoom();

  double m_time = 0;  // g_fTime
  gfx::Device* m_device = nullptr;
  std::unique_ptr<gfx::Effect> m_effect;
  std::unique_ptr<gfx::Mesh> m_mesh;
  std::string m_roomFile;
  glm::mat4 m_world{1.0f};
  glm::mat4 m_viewMatrix{1.0f};
  glm::mat4 m_projection{1.0f};
  double m_angle = 0;  // the turn since the room was loaded
  double m_step = 0;   // 0: drawn in every frame
  gfx::Color m_clearColor = 0xFF000000;
  std::unique_ptr<gfx::Layer> m_layer;
  bool m_layerDrawn = false;
  bool m_deferRedraw = false;
  double m_layerAngle = 0;  // the turn the layer shows
};

std::unique_ptr<IViewScene> MakeRoomScene();
