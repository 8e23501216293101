// The phone's page: one HTML text with its CSS and JavaScript inside, served
// by the client itself (no outside files), in English, Simplified or
// Traditional Chinese. It searches as the guest types, reserves with the
// singer's name (kept in the phone's localStorage), pitch and tempo, and
// polls the queue and the link every few seconds.
//
// Ids and classes the tests and guests rely on: #search, #lang, #singer,
// #pitch, #tempo, #results and #queue (one [data-song] element per song),
// button.reserve in each result, #link (shown while the player is away).
#pragma once

#include <string>
#include <string_view>

enum class RemotePageLanguage { kEnglish, kSimplifiedChinese, kTraditionalChinese };

// The phone's language from its Accept-Language header: the most wanted of
// the three (zh-CN / zh-SG / zh-Hans: Simplified; zh-TW / zh-HK / zh-MO /
// zh-Hant: Traditional; en-*), English when none is wanted.
RemotePageLanguage PageLanguageOf(std::string_view accept_language);

std::string RemotePageHtml(RemotePageLanguage language);
