// The dialog resource manager: the fonts, textures, sprite and line that all
// dialogs share, made and released with the device's cycle (fonts, textures
// and the line with "created"/"destroyed", the sprite with "reset"/"lost").
// Dialogs name fonts and textures by the index this manager gives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/gfx/device.h"

class CDXUTDialog;

struct DXUTFontNode {
  gfx::FontDesc desc;
  std::unique_ptr<gfx::Font> pFont;
};

struct DXUTTextureNode {
  std::string strFilename;
  bool bUseKey = false;
  gfx::Color colorKey = 0;
  std::unique_ptr<gfx::Texture> pTexture;
  int dwWidth = 0, dwHeight = 0;
};

class CDXUTDialogResourceManager {
 public:
  CDXUTDialogResourceManager() = default;
  CDXUTDialogResourceManager(const CDXUTDialogResourceManager&) = delete;
  CDXUTDialogResourceManager& operator=(const CDXUTDialogResourceManager&) = delete;
  ~CDXUTDialogResourceManager();

  bool OnD3D9CreateDevice(gfx::Device* device);
  bool OnD3D9ResetDevice();
  void OnD3D9LostDevice();
  void OnD3D9DestroyDevice();
  gfx::Device* GetD3D9Device() const { return m_pDevice; }

  // The index of a font with this face, height, weight and width, made if new.
  int AddFont(std::u16string_view face, int height, int weight, int width = 0);
  // The index of a picture file loaded as a texture (with a colour key), made if new.
  int AddTexture(const std::string& filename, bool useKey = false, gfx::Color colorKey = 0);

  DXUTFontNode* GetFontNode(int index);
  DXUTTextureNode* GetTextureNode(int index);
  int GetFontCount() const { return static_cast<int>(m_FontCache.size()); }

  void RegisterDialog(CDXUTDialog* dialog);
  void UnregisterDialog(CDXUTDialog* dialog);
  const std::vector<CDXUTDialog*>& Dialogs() const { return m_Dialogs; }

  gfx::Sprite* m_pSprite = nullptr;  // valid between reset and lost
  gfx::Line* m_pLine = nullptr;      // valid between created and destroyed

 private:
  void CreateFont(DXUTFontNode* node);
  void CreateTexture(DXUTTextureNode* node);

  gfx::Device* m_pDevice = nullptr;
  std::unique_ptr<gfx::Sprite> m_sprite;
  std::unique_ptr<gfx::Line> m_line;
  std::vector<std::unique_ptr<DXUTFontNode>> m_FontCache;
  std::vector<std::unique_ptr<DXUTTextureNode>> m_TextureCache;
  std::vector<CDXUTDialog*> m_Dialogs;
};
