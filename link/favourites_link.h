// What the favourites store needs of the player link: whether the link is up,
// the three favourites requests, and telling the window thread that the
// favourites page has changed (WM_LIST_NOTIFY with the favourites selector).
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string_view>

class IFavouritesLink {
 public:
  virtual ~IFavouritesLink() = default;
  virtual bool FavouritesLinkUp() const = 0;
  // The link has a socket to send on (it may still be connecting).
  virtual bool FavouritesSocketOpen() const = 0;
  virtual void SendFavLoad(std::u16string_view name) = 0;
  virtual void SendFavCreate(std::u16string_view name) = 0;
  virtual void SendFavSave(std::u16string_view name) = 0;
  // Posts WM_LIST_NOTIFY for the favourites page with lparam.
  virtual void PostFavouritesChanged(std::intptr_t lparam) = 0;
};
