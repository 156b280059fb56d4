/*
 * Reads SDR++ frequency-manager JSON of either shape: a single exported list under "bookmarks", or
 * the module configuration, whose "lists" each hold their own "bookmarks". Both shapes go through
 * TakeBookmarks. It appends to one ListEntries in file order and counts the bookmarks whose
 * frequency is missing or not a number.
 */
#include "lists/sdrpp_bookmarks.h"

#include <nlohmann/json.hpp>

namespace rcv {

namespace {

// Keeps the members in file order.
using Json = nlohmann::ordered_json;

// The bookmarks of one list; the list's name goes before each bookmark's.
void TakeBookmarks(const Json& bookmarks, const std::string& list_name, ListEntries& list) {
  for (const auto& [name, bookmark] : bookmarks.items()) {
    const Json* frequency =
        bookmark.is_object() && bookmark.contains("frequency") ? &bookmark["frequency"] : nullptr;
    const auto hz = frequency && frequency->is_number() ? HzFromValue(frequency->get<double>(), 1)
                                                        : std::nullopt;
    if (!hz) {
      ++list.without_frequency;
      continue;
    }
    ListEntry entry;
    entry.hz = *hz;
    const auto mode = bookmark.find("mode");
    if (mode != bookmark.end() && mode->is_number_integer()) {
      entry.mode = LetterOfSdrppMode(mode->get<long>());
    }
    // Inside "lists", each name gets its list's name as a prefix: "Air" and "Tower" give "Air -
    // Tower". For an exported list the prefix is "", so the name stands alone.
    entry.description = JoinedText(DescriptionText(list_name), " - ", DescriptionText(name));
    list.entries.push_back(std::move(entry));
  }
}

}  // namespace

std::optional<ListEntries> ReadSdrppBookmarks(std::string_view text, std::string& problem) {
  // With exceptions off, bad JSON gives a discarded value instead of throwing.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    problem = "not valid JSON";
    return std::nullopt;
  }
  ListEntries list;
  if (json.is_object() && json.contains("bookmarks") && json["bookmarks"].is_object()) {
    TakeBookmarks(json["bookmarks"], "", list);
    return list;
  }
  if (json.is_object() && json.contains("lists") && json["lists"].is_object()) {
    for (const auto& [name, one] : json["lists"].items()) {
      if (one.is_object() && one.contains("bookmarks") && one["bookmarks"].is_object()) {
        TakeBookmarks(one["bookmarks"], name, list);
      }
    }
    return list;
  }
  problem = "JSON without SDR++ bookmarks";
  return std::nullopt;
}

std::string LetterOfSdrppMode(long mode) {
  // 0 NFM, 1 WFM, 2 AM, 3 DSB, 4 USB, 5 CW, 6 LSB, 7 RAW.
  static constexpr const char* kLetters[] = {"N", "M", "A", "", "S", "S", "S", ""};
  // Numbers outside the table, negative or above 7, get no letter.
  if (mode < 0 || mode >= static_cast<long>(std::size(kLetters))) return "";
  return kLetters[mode];
}

}  // namespace rcv
