// A folder whose files the HTTP service serves, and the listing pages the
// client reads.
//
// Names from requests never leave the folder: a request path with a ".."
// or "." segment, an empty segment (as in "//" or an absolute path after the
// leading slash), a backslash or a NUL is refused outright, and a name that
// resolves (through symbolic links) outside the folder is refused too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace playersim {

// The listing page of a folder as the client reads it: one line holding
// "<html>" and an href='name' link per name (folders end in '/'). Without
// the tag under the "no-html" fault.
std::string ListingPage(const std::vector<std::string>& names, bool with_html_tag);

class ServedFolder {
 public:
  // root may be empty: then the folder holds nothing.
  explicit ServedFolder(std::string root);

  // The real path of a regular file for a request path relative to the
  // folder ("favorite.txt", "orvaneupdate/update.txt"), or "" when the
  // request is refused or names no regular file.
  std::string Resolve(std::string_view relative) const;

  // The names in a sub-folder ("" = the folder itself, "orvaneupdate/"),
  // sorted, folders with a trailing '/'; false when it is refused or is no
  // folder. Names that cannot stand in a link (quotes, '<', '>', '&',
  // control characters) are left out.
  bool List(std::string_view relative_folder, std::vector<std::string>* names) const;

  // Whether a request path is acceptable at all (see above).
  static bool SafeRelative(std::string_view relative);

 private:
  std::string Inside(std::string_view relative) const;  // real path or ""
  std::string root_;                                    // real path, or "" when there is none
};

}  // namespace playersim
