#include "features/room/room_scene.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "base/folders.h"
#include "base/log.h"
#include "features/room/room_files.h"
#include "platform/env.h"

namespace {

const glm::vec3 kEye{0.0f, 1.5f, -7.0f};
const glm::vec3 kLookAt{0.0f, 0.2f, 0.0f};
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr double kFullTurn = 6.283185307179586;
// The turn is looked at from this many angles, each moved by a small turn.
constexpr int kStepAngles = 72;
constexpr double kProbeTurn = 1e-4;
// Points looked at on the triangles, at most: a venue's detailed mesh is
// looked at more coarsely.
constexpr std::size_t kStepPoints = 40'000;

glm::mat4 Turned(const glm::mat4& view, double angle) {
  return view * glm::rotate(glm::mat4(1.0f), static_cast<float>(std::fmod(angle, kFullTurn)), kUp);
}

}  // namespace

CRoomScene::CRoomScene() = default;

CRoomScene::~CRoomScene() = default;

glm::mat4 CRoomScene::InitialViewMatrix() { return glm::lookAtLH(kEye, kLookAt, kUp); }

bool CRoomScene::OnCreated(gfx::Device* device) {
  m_device = device;
  ProvideRoomFiles();
  platform::Env* env = platform::CurrentEnv();
  const std::string effect_path = DataFolder(kSceneEffectFile);
  std::string errors;
  m_effect = device->CreateEffect(effect_path, &errors);
  if (m_effect && !m_effect->SetTechnique(kSceneTechnique)) {
    errors = std::string("no technique ") + kSceneTechnique;
    m_effect.reset();
  }
  m_world = glm::mat4(1.0f);
  m_viewMatrix = InitialViewMatrix();
  // Without its effect or its mesh the room is left out and the dialogs are
  // drawn on the clear colour: a venue's broken file must not take the
  // kiosk's screen with it.
  if (!m_effect) {
    Log("Scene: the scene effect %s cannot be used: %s; the room is not drawn\n", effect_path.c_str(), errors.c_str());
    return true;
  }
  const std::string custom = DataFolder(kCustomRoomFile);
  m_roomFile = env->Exists(custom) ? custom : DataFolder(kDefaultRoomFile);
  std::string why;
  m_mesh = device->LoadMesh(m_roomFile, &why);
  if (!m_mesh) {
    Log("Scene: the room %s cannot be loaded: %s; no room is drawn\n", m_roomFile.c_str(), why.c_str());
    m_roomFile.clear();
  }
  return true;
}

void CRoomScene::OnReset(float fov, float aspect, float near_plane, float far_plane, int width, int height) {
  // OpenGL's clip depth runs from -1 to 1.
  m_projection = glm::perspectiveLH_NO(fov, aspect, near_plane, far_plane);
  if (m_effect) m_effect->OnResetDevice();
  m_layer.reset();
  m_layerDrawn = false;
  m_step = 0;
  if (!m_effect || !m_mesh || m_device == nullptr) return;
  const double step =
      VisibleStep(m_mesh->Corners(), InitialViewMatrix(), m_projection, width, height, kVisibleStepPixels);
  if (step <= 0) return;
  m_layer = m_device->CreateLayer();
  if (!m_layer) return;
  m_step = step;
  Log("Scene: the room is drawn again every %.5f rad (%.0f ms) of its turn\n", m_step,
      m_step / (3.14159265358979323846 / 100.0) * 1000.0);
}

void CRoomScene::OnLost() {
  m_layer.reset();
  m_layerDrawn = false;
  m_step = 0;
  if (m_effect) m_effect->OnLostDevice();
}

void CRoomScene::OnDestroyed() {
  m_layer.reset();
  m_layerDrawn = false;
  m_step = 0;
  m_mesh.reset();
  m_effect.reset();
  m_device = nullptr;
}

void CRoomScene::Turn(float angle) {
  // The turn is applied before the view: the room turns about its own
  // vertical axis, in front of the fixed eye. The angle is summed, not the
  // matrices, so that the turn stays exact however many frames it took.
  m_angle += angle;
  m_viewMatrix = Turned(InitialViewMatrix(), m_angle);
}

double CRoomScene::TurnToVisibleMove() const {
  if (m_step <= 0) return -1;
  if (!m_layerDrawn) return 0;
  return std::max(0.0, m_step - std::abs(m_angle - m_layerAngle));
}

double CRoomScene::VisibleStep(const std::vector<glm::vec3>& corners, const glm::mat4& view,
                               const glm::mat4& projection, int width, int height, double pixels) {
  if (width <= 0 || height <= 0 || pixels <= 0 || corners.size() < 3) return 0;
  // Points spread over each triangle (its corners among them), as many as
  // kStepPoints allows: the screen's edge cuts triangles whose corners lie
  // far outside it, and what moves fastest on the screen may be inside one.
  const std::size_t triangles = corners.size() / 3;
  int cuts = 1;
  while ((cuts + 2) * (cuts + 3) / 2 * triangles <= kStepPoints && cuts < 16) ++cuts;
  std::vector<glm::vec4> points;
  points.reserve(triangles * std::size_t((cuts + 1) * (cuts + 2) / 2));
  for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
    for (int a = 0; a <= cuts; ++a) {
      for (int b = 0; a + b <= cuts; ++b) {
        const float u = float(a) / float(cuts), v = float(b) / float(cuts);
        points.emplace_back(corners[t] * (1 - u - v) + corners[t + 1] * u + corners[t + 2] * v, 1.0f);
      }
    }
  }
  const double half_w = width / 2.0, half_h = height / 2.0;
  double fastest = 0;  // pixels a radian
  for (int k = 0; k < kStepAngles; ++k) {
    const double angle = kFullTurn * k / kStepAngles;
    const glm::mat4 at = projection * Turned(view, angle);
    const glm::mat4 next = projection * Turned(view, angle + kProbeTurn);
    for (const glm::vec4& p : points) {
      const glm::vec4 c = at * p;
      // Only what is in front of the eye and on the screen counts.
      if (c.w <= 0 || std::abs(c.x) > c.w || std::abs(c.y) > c.w || std::abs(c.z) > c.w) continue;
      const glm::vec4 d = next * p;
      if (d.w <= 0) continue;
      const double dx = (double(d.x) / d.w - double(c.x) / c.w) * half_w;
      const double dy = (double(d.y) / d.w - double(c.y) / c.w) * half_h;
      fastest = std::max(fastest, std::sqrt(dx * dx + dy * dy) / kProbeTurn);
    }
  }
  return fastest > 0 ? pixels / fastest : 0;
}

void CRoomScene::Render() {
  if (!m_effect || !m_mesh || m_device == nullptr) return;
  if (m_layer) {
    // Drawn again once it has turned by a visible step; until then the
    // layer shows it as it was.
    const bool due = !m_layerDrawn || (!m_deferRedraw && std::abs(m_angle - m_layerAngle) >= m_step);
    m_deferRedraw = false;
    if (due && m_layer->Begin()) {
      m_device->Clear(m_clearColor, 1.0f);
      DrawRoom();
      m_layer->End();
      m_layerDrawn = true;
      m_layerAngle = m_angle;
    }
    if (m_layerDrawn) {
      m_layer->Draw();
      return;
    }
  }
  DrawRoom();
}

void CRoomScene::DrawRoom() {
  m_effect->SetMatrix("g_mWorldViewProjection", m_projection * m_viewMatrix * m_world);
  m_effect->SetMatrix("g_mWorld", m_world);
  m_effect->SetFloat("g_fTime", static_cast<float>(m_time));
  m_device->SetDepthTest(true);
  for (int i = 0; i < m_mesh->SubsetCount(); ++i) {
    m_effect->SetTexture("g_txScene", m_mesh->Material(i).texture);
    if (!m_effect->Begin()) break;
    m_mesh->DrawSubset(i);
    m_effect->End();
  }
  m_device->SetDepthTest(false);
}

std::unique_ptr<IViewScene> MakeRoomScene() { return std::make_unique<CRoomScene>(); }
