/*
 * Settles the index folder once at construction; TempFile then joins a name onto it.
 */
#include "catalogue/song_catalogue.h"

#include "base/folders.h"

CSongCatalogue::CSongCatalogue(std::string temp_folder)
    : m_tempFolder(temp_folder.empty() ? TempIndexFolder() : std::move(temp_folder)) {}

std::string CSongCatalogue::TempFile(std::string_view name) const { return JoinPath(m_tempFolder, name); }
