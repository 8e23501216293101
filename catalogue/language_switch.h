// The language switch: choosing a picker entry replaces the catalogue lists
// with the index file set the builder wrote for that language (or "all"),
// sized beforehand from "LanguageCount.txt". Nothing is sorted.
//
//   list                     file              reader
//   main list, index list    P_index.txt       whole-file (read once for both)
//   title/artist/album list  P_title.txt ...   whole-file
//   artist/album groups      P_*_tit.txt       whole-file
//   the four jump tables     P_*_idx.txt       line reader
//
// The prefix of a language is field 0 of its language list line; one that is
// not a plain file name (a player's list could hold "../x") loads nothing.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/catalogue_host.h"
#include "catalogue/catalogue_lists.h"
#include "catalogue/song_catalogue.h"

// "all" for k = 0, the code of the k-th language line for 1 <= k <= lines;
// empty otherwise.
std::u16string LanguagePrefix(const TextLineList& languages, int k);

// The songs the catalogue holds for language k: for k = 0 the player's total
// when it announced one (total > 0), else the sum of the language list's
// counts; for 1 <= k <= lines the count of line k. -1 when not known.
long long LanguageSongCount(const TextLineList& languages, int k, long long total);

// Empties the lists and loads the file set of prefix from temp_folder, logging
// the "Array", "init" and "load" times. Any thread, on lists it owns. False
// when the files do not agree with the catalogue: one of the ten cannot be
// read, or expected_songs is not -1 and the index list holds another number
// of songs (files written for another catalogue). The caller then rebuilds.
bool LoadLanguageFileSet(CCatalogueLists* lists, const std::string& temp_folder, std::u16string_view prefix,
                         long long expected_songs = -1);

// Makes language k the selected one and loads its lists (window thread): the
// lists of a language shown before come back from the catalogue's kept sets
// when its files are unchanged (language_set_cache.h), else from its files.
// While a build runs the request is logged and ignored. Files that do not agree with
// the catalogue are not shown: the host rebuilds every index file from the
// catalogue, with k selected.
void SongListLanguageChanged(CSongCatalogue& catalogue, ICatalogueHost& host, int k);

// The view's part after the lists of language k were loaded: the active
// catalogue page shows the reloaded list from its start, list state 0 becomes
// active, the panel is refreshed, k becomes the selected language and the
// picker shows it.
void ShowLoadedLanguage(CSongCatalogue& catalogue, ICatalogueHost& host, int k);
