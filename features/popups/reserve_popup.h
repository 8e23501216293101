// The reserve popup: one song with the singer's name, pitch and tempo, sent
// to the player as a reservation or kept in the favourite list.
//
// The popup shows the song the view remembers (m_reserveSongLine); its pitch
// slider 31 runs 0 to 12 (shift − 6 to + 6), its tempo slider 32 0 to 20
// (shift − 10 to + 10). Window thread only.
#pragma once

#include <string>
#include <string_view>

class CSonglistView;

// The values of a reservation text "(pitch,tempo,name)".
struct Reservation {
  int pitch = 0;
  int tempo = 0;
  std::u16string name;
};

// The reservation text of the three values: "(%d,%d,%s)".
std::u16string ReservationText(int pitch, int tempo, std::u16string_view name);

// Reads a reservation text back as the player's sender does: every leading
// "(" and trailing ")" removed, the rest split at ","; the name is the third
// field only (a name with a comma is cut at it). Missing or non-numeric
// numbers read as 0.
Reservation ParseReservation(std::u16string_view text);

// The song number of a catalogue line (its field 0); 0 when there is none.
std::uint32_t SongNumberOf(std::u16string_view song_line);

// Fills and shows the popup for a song row: the song's label, an empty name
// box that becomes the edit target, pitch and tempo from the player's values,
// button 160 "Favorite", Reserve enabled by the player's list option.
void OpenReservePopup(CSonglistView& view, std::u16string_view song_line);
// The same for a row of the favourites page: the name box holds the search
// box's text (the list's name), the labels read "Pitch (%d)" and "Tempo (%d)"
// untranslated, button 160 reads "Delete".
void OpenReservePopupForFavourite(CSonglistView& view, std::u16string_view song_line);

// Buttons 41 to 44: the pitch or tempo slider one step down or up within its
// range, and its label.
void StepReserveSlider(CSonglistView& view, int control_id);
// Sliders 31 and 32 moved: labels 29 and 30 follow.
void ReserveSlidersChanged(CSonglistView& view);

// The popup's values as a reservation text.
std::u16string PopupReservationText(CSonglistView& view);

// Button 34: the popup and the keyboard hidden, the song reserved with the
// popup's values. Nothing when the popup is not visible.
void ReserveFromPopup(CSonglistView& view);
// Button 160: "Delete" (favourites form) removes the selected entry from the
// favourite list; "Favorite" adds the song to it with the popup's values and
// loads the list of the name typed when that differs from the current one.
// Nothing when the popup is not visible.
void FavouriteFromPopup(CSonglistView& view);
