/*
 * Builds the phone remote's page and picks its language. PageLanguageOf turns an Accept-Language
 * header into one of three languages, and RemotePageHtml fills that language's texts and the step
 * limits into the kPage template. The script in the page takes its API address from its own path,
 * so the room code travels with every request. It polls the state every 3 seconds, searches 150 ms
 * after the last change of the search text and drops replies that a newer search has overtaken.
 */
#include "features/remote/remote_page.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "features/remote/remote_api.h"

namespace {

// One language's texts. The rows of kTexts fill the fields by position, so a new field needs its
// text at the same place in every row, and also a pair in RemotePageHtml, without which its
// placeholder is replaced by nothing.
struct PageTexts {
  // Goes into the page's lang attribute; it plays no part in choosing the language.
  const char* lang;
  const char* title;
  const char* search;
  // The text of the first choice, whose value is empty: until another one is picked, searches are
  // sent with an empty "lang".
  const char* all_languages;
  // The input it labels has its limit of 20 written out in the template, so that number must be
  // changed by hand together with kReservationNameUnits.
  const char* singer;
  const char* pitch;
  const char* tempo;
  const char* reserve;
  const char* queue;
  const char* queue_empty;
  // Shown only when a search comes back empty; an empty search box just clears the results.
  const char* no_results;
  // Stands in the page from the start but hidden. It appears when a poll reports the link down,
  // gets an error status or fails.
  const char* link_down;
  // The song's title is put straight after it, so the text ends with its own separator.
  const char* reserved;
  // Used for a failed connection and for every status other than 202 and 429.
  const char* failed;
  // The text for status 429, the reservation limit.
  const char* too_many;
  // The page asks for a name before it sends anything. The API itself accepts a reservation
  // without a singer.
  const char* name_needed;
};

// The row numbers are used as language numbers: LanguageOfTag returns them, and RemotePageHtml
// indexes with the enumerator's value. Rows, return values and enumerators must therefore keep the
// same order.
constexpr PageTexts kTexts[] = {
    {"en", "Songs for the room", "Search title, artist, pinyin or initials", "All languages", "Your name", "Pitch",
     "Tempo", "Reserve", "Queue", "The queue is empty", "No songs found",
     "The room's player is not connected: nothing can be reserved now.", "Reserved: ", "Not reserved",
     "Too many reservations, please wait a minute", "Please enter your name"},
    {"zh-Hans", "点歌", "搜索歌名、歌手、拼音或首字母", "全部语种", "您的名字", "音调", "速度", "点歌", "已点歌曲",
     "还没有点歌", "没有找到歌曲", "包厢的点歌机未连接：现在无法点歌。", "已点：", "点歌失败", "点歌太多，请稍等一分钟",
     "请输入您的名字"},
    {"zh-Hant", "點歌", "搜尋歌名、歌手、注音或首字母", "全部語種", "您的名字", "音調", "速度", "點歌", "已點歌曲",
     "還沒有點歌", "沒有找到歌曲", "包廂的點歌機未連線：現在無法點歌。", "已點：", "點歌失敗", "點歌太多，請稍等一分鐘",
     "請輸入您的名字"},
};

// The language subtag's match, or -1 for a language the page does not speak.
int LanguageOfTag(std::string_view tag) {
  // Language tags are compared without regard to case, so "zh-TW" and "ZH-tw" both become "zh-tw"
  // before the tests.
  std::string t;
  for (char c : tag) t.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  // The hyphen belongs to the prefix, so "en-GB" matches but a longer word that merely begins with
  // "en" does not.
  if (t == "en" || t.rfind("en-", 0) == 0) return 0;
  // A bare "zh" counts as Simplified. The prefix test also takes tags with a region after the
  // script, such as "zh-Hans-CN".
  if (t == "zh" || t == "zh-cn" || t == "zh-sg" || t.rfind("zh-hans", 0) == 0) return 1;
  if (t == "zh-tw" || t == "zh-hk" || t == "zh-mo" || t.rfind("zh-hant", 0) == 0) return 2;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Replaces each "{{NAME}}" of the template with its text.
std::string Fill(std::string_view page, const std::vector<std::pair<std::string_view, std::string_view>>& values) {
  // Goes through the template once, copying the text before each placeholder and then its value.
  // Inserted values are not searched again. The template's own styles and script must not contain
  // two opening braces in a row, since they would be taken for the start of a placeholder.
  std::string out;
  out.reserve(page.size() + 1024);
  std::size_t at = 0;
  while (at < page.size()) {
    const std::size_t open = page.find("{{", at);
    // No further placeholder, or one that is never closed: the loop ends and the remainder is
    // copied unchanged below.
    if (open == std::string_view::npos) break;
    const std::size_t close = page.find("}}", open);
    if (close == std::string_view::npos) break;
    out.append(page.substr(at, open - at));
    const std::string_view name = page.substr(open + 2, close - open - 2);
    // A name without a pair adds nothing, so a misspelt placeholder disappears from the page
    // without an error.
    for (const auto& [key, value] : values) {
      if (key == name) out.append(value);
    }
    at = close + 2;
  }
  out.append(page.substr(at));
  return out;
}

// The texts are the program's own (no quotes or markup in them), so they go
// into the HTML and the script as they are.
constexpr std::string_view kPage = R"HTML(<!DOCTYPE html>
<html lang="{{lang}}"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>{{title}}</title>
<style>
*{box-sizing:border-box}html{-webkit-text-size-adjust:100%}
body{margin:0;font:16px/1.35 sans-serif;background:#101522;color:#eef;overflow-x:hidden}
header{position:sticky;top:0;background:#1b2440;padding:8px;box-shadow:0 2px 6px #0008;z-index:2}
h1{font-size:16px;margin:0 0 6px;color:#9ab}h2{font-size:16px;margin:12px 8px 4px}
input,select,button{font:inherit;border-radius:8px;border:1px solid #456;min-height:48px;padding:0 10px;
background:#fff;color:#111;min-width:0}
#search{width:100%}.row{display:flex;gap:8px;margin-top:8px}.row>*{flex:1 1 0}
.steps{display:grid;grid-template-columns:1fr 1fr;gap:8px;margin-top:8px}
.step{display:grid;grid-template-columns:48px 1fr 48px;align-items:center;background:#101522;border-radius:8px}
.step .l{grid-column:1/4;font-size:13px;color:#9ab;padding:2px 6px 0}
.step output{text-align:center;font-weight:bold}
.step button{padding:0;font-size:22px;background:#2d3a63;color:#fff;border:0}
#link{display:none;background:#a22;color:#fff;padding:8px;margin-top:8px;border-radius:8px}
#note{min-height:1.3em;color:#8f8;margin-top:4px;overflow-wrap:anywhere}
.song{display:flex;align-items:center;gap:8px;padding:8px;border-bottom:1px solid #2a3350}
.song .t{flex:1;min-width:0;overflow-wrap:anywhere}.song .a{display:block;color:#9ab;font-size:14px}
.song .n{display:block;color:#789;font-size:12px}
button.reserve{background:#3a7;color:#fff;border:0;flex:none;padding:0 16px}
button.reserve:disabled{background:#555}.empty{color:#789;padding:8px}
</style></head><body>
<header><h1>{{title}}</h1>
<input id="search" type="search" autocomplete="off" enterkeyhint="search" placeholder="{{search}}">
<div class="row"><select id="lang" aria-label="{{all_languages}}"><option value="">{{all_languages}}</option></select>
<input id="singer" maxlength="20" autocomplete="nickname" placeholder="{{singer}}" aria-label="{{singer}}"></div>
<div class="steps"><div class="step"><span class="l">{{pitch}}</span>
<button type="button" id="pitch-down" aria-label="{{pitch}} -">&minus;</button><output id="pitch">0</output>
<button type="button" id="pitch-up" aria-label="{{pitch}} +">+</button></div>
<div class="step"><span class="l">{{tempo}}</span>
<button type="button" id="tempo-down" aria-label="{{tempo}} -">&minus;</button><output id="tempo">0</output>
<button type="button" id="tempo-up" aria-label="{{tempo}} +">+</button></div></div>
<div id="link">{{link_down}}</div><div id="note" role="status"></div></header>
<main><div id="results"></div><h2>{{queue}}</h2><div id="queue"></div></main>
<script>
"use strict";
const T={reserve:"{{reserve}}",empty:"{{queue_empty}}",none:"{{no_results}}",reserved:"{{reserved}}",
failed:"{{failed}}",many:"{{too_many}}",name:"{{name_needed}}"};
const base=location.pathname.replace(/\/+$/,"")+"/api/";
const $=id=>document.getElementById(id);
let linkUp=false,searchSeq=0,timer=0,langs="";
const shift={pitch:0,tempo:0};
function stepper(name,n){const show=()=>{$(name).textContent=(shift[name]>0?"+":"")+shift[name];};
$(name+"-down").addEventListener("click",()=>{shift[name]=Math.max(-n,shift[name]-1);show();});
$(name+"-up").addEventListener("click",()=>{shift[name]=Math.min(n,shift[name]+1);show();});show();}
stepper("pitch",{{pitch_steps}});stepper("tempo",{{tempo_steps}});
$("singer").value=localStorage.getItem("cuepad.singer")||"";
$("singer").addEventListener("input",()=>localStorage.setItem("cuepad.singer",$("singer").value));
function songRow(s,withButton){const d=document.createElement("div");d.className="song";d.dataset.song=String(Number(s.song));
const t=document.createElement("span");t.className="t";t.textContent=s.title;
const a=document.createElement("span");a.className="a";a.textContent=s.artist+(s.singer?" \u00b7 "+s.singer:"");t.appendChild(a);
const n=document.createElement("span");n.className="n";n.textContent=s.song;t.appendChild(n);
d.appendChild(t);
if(withButton){const b=document.createElement("button");b.className="reserve";b.textContent=T.reserve;b.disabled=!linkUp;
b.addEventListener("click",()=>reserve(s,b));d.appendChild(b);}
return d;}
function note(text,bad){$("note").textContent=text;$("note").style.color=bad?"#f88":"#8f8";}
async function search(){const seq=++searchSeq;const q=$("search").value.trim();const box=$("results");
if(!q){box.replaceChildren();return;}
try{const r=await fetch(base+"search?q="+encodeURIComponent(q)+"&lang="+encodeURIComponent($("lang").value));
const j=await r.json();if(seq!==searchSeq)return;
box.replaceChildren(...j.results.map(s=>songRow(s,true)));
if(!j.results.length){const e=document.createElement("div");e.className="empty";e.textContent=T.none;box.appendChild(e);}
}catch(e){}}
$("search").addEventListener("input",()=>{clearTimeout(timer);timer=setTimeout(search,150);});
$("lang").addEventListener("change",search);
async function reserve(s,b){const singer=$("singer").value.trim();if(!singer){note(T.name,true);$("singer").focus();return;}
b.disabled=true;
try{const r=await fetch(base+"reserve",{method:"POST",headers:{"Content-Type":"application/json"},
body:JSON.stringify({song:Number(s.song),singer:singer,pitch:shift.pitch,tempo:shift.tempo})});
if(r.status===202){note(T.reserved+s.title,false);setTimeout(poll,400);}
else if(r.status===429)note(T.many,true);else{note(T.failed,true);poll();}
}catch(e){note(T.failed,true);}b.disabled=!linkUp;}
function showLink(up){linkUp=up;$("link").style.display=up?"none":"block";
document.querySelectorAll("button.reserve").forEach(b=>b.disabled=!up);}
async function poll(){try{const r=await fetch(base+"state");if(!r.ok){showLink(false);return;}const j=await r.json();
showLink(j.link);const key=j.languages.map(l=>l.code).join(",");
if(key!==langs){langs=key;const sel=$("lang");const keep=sel.value;while(sel.options.length>1)sel.remove(1);
for(const l of j.languages){const o=document.createElement("option");o.value=l.code;o.textContent=l.code+" ("+l.count+")";sel.appendChild(o);}
sel.value=keep;}
const q=$("queue");q.replaceChildren(...j.queue.map(s=>songRow(s,false)));
if(!j.queue.length){const e=document.createElement("div");e.className="empty";e.textContent=T.empty;q.appendChild(e);}
}catch(e){showLink(false);}}
poll();setInterval(poll,3000);
</script></body></html>
)HTML";

}  // namespace

// Keeps the known language with the highest weight. For "fr, zh-TW;q=0.9, en;q=0.8", "fr" is
// passed over although it weighs 1, "zh-TW" is taken with 0.9, and "en" with 0.8 does not beat it,
// so the page is in Traditional Chinese.
RemotePageLanguage PageLanguageOf(std::string_view accept_language) {
  int best = -1;
  double best_q = 0;
  while (!accept_language.empty()) {
    const std::size_t comma = accept_language.find(',');
    std::string_view item = accept_language.substr(0, comma);
    accept_language = comma == std::string_view::npos ? std::string_view() : accept_language.substr(comma + 1);
    // An entry without a weight counts as 1, the highest that the header's rules allow.
    double q = 1;
    const std::size_t semi = item.find(';');
    if (semi != std::string_view::npos) {
      std::string_view params = Trim(item.substr(semi + 1));
      // strtod needs a terminated string, which a view does not promise, hence the copy. A weight
      // that is not a number reads as 0.
      if (params.rfind("q=", 0) == 0) q = std::strtod(std::string(params.substr(2)).c_str(), nullptr);
      item = item.substr(0, semi);
    }
    const int language = LanguageOfTag(Trim(item));
    // Strictly greater, so between equal weights the earlier entry wins, and an entry with weight
    // 0 is never chosen because best_q starts at 0.
    if (language >= 0 && q > best_q) {
      best = language;
      best_q = q;
    }
  }
  switch (best) {
    case 1:
      return RemotePageLanguage::kSimplifiedChinese;
    case 2:
      return RemotePageLanguage::kTraditionalChinese;
    // Row 0, and also -1 when the header is empty or names no language the page has.
    default:
      return RemotePageLanguage::kEnglish;
  }
}

std::string RemotePageHtml(RemotePageLanguage language) {
  const PageTexts& t = kTexts[static_cast<int>(language)];
  // The script's step limits come from the constants the API checks against, so the buttons cannot
  // go past what a reservation may carry. Both strings must outlive the Fill call, which only
  // holds views of them.
  const std::string pitch_steps = std::to_string(kRemotePitchSteps), tempo_steps = std::to_string(kRemoteTempoSteps);
  return Fill(kPage, {{"lang", t.lang},
                      {"title", t.title},
                      {"search", t.search},
                      {"all_languages", t.all_languages},
                      {"singer", t.singer},
                      {"pitch", t.pitch},
                      {"tempo", t.tempo},
                      {"pitch_steps", pitch_steps},
                      {"tempo_steps", tempo_steps},
                      {"reserve", t.reserve},
                      {"queue", t.queue},
                      {"queue_empty", t.queue_empty},
                      {"no_results", t.no_results},
                      {"link_down", t.link_down},
                      {"reserved", t.reserved},
                      {"failed", t.failed},
                      {"too_many", t.too_many},
                      {"name_needed", t.name_needed}});
}
