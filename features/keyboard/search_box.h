// The list panel's search box (18): every change of its text searches the
// browsed list, and the results show as the search results page.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CSonglistView;

// The keyword of the box's text: the text itself, or with the Chinese
// (Taiwan) input language its typed part, "|", its Bopomofo part.
std::u16string SearchBoxKeyword(std::u16string_view text, std::uint32_t input_language);

// The box's change event: the list is searched ("EVENT", unless a search
// runs) with the keyword of the box's text while the page mode is below 8.
// True when it ran.
bool SearchFieldChanged(CSonglistView& view);
