#pragma once
// What each of the grid's ten columns shows for a session: the one rule behind the rows the
// window paints, the texts it stores, finds, filters and copies, and the report's rows.
// Cell texts are the log's single-byte text; the titles and the empty-log message are UTF-8.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "log/session_record.h"

namespace karvex {

// The grid's columns, left to right; a new column is added here, to kGridTitles, to
// kGridHints and to gridCell.
enum GridColumn : int {
  ColFailed,    // the failed session's glyph, "F"
  ColPassword,  // the padlock, "P"
  ColDate,
  ColTime,
  ColAddress,
  ColDuration,
  ColReceived,  // files received
  ColSent,
  ColReceivedCps,
  ColSentCps,
  GridColumnCount
};
inline constexpr std::size_t kGridColumns = GridColumnCount;

// The titles of the header row.
inline constexpr std::array<std::string_view, kGridColumns> kGridTitles{
    "A", "P", "Дата", "Время", "Адрес", "Длительность", "R", "S", "R CPS", "S CPS"};

// What each column shows, in English, for a user who reads no Russian (its title's
// tooltip says "TITLE: HINT").
inline constexpr std::array<std::string_view, kGridColumns> kGridHints{
    "failed session",
    "password-protected",
    "date of the session",
    "start time of the session",
    "address of the remote system",
    "duration of the session",
    "files received",
    "files sent",
    "average receive speed in bytes per second",
    "average send speed in bytes per second"};

// Said instead of any row when the log holds no session.
inline constexpr char kEmptyLogMessage[] = "Лог-файл пуст или почти пуст ;-)";

// A password-protected successful session's row shows the grid's own cell texts (made from
// its record when the grid paints or reads them); the other kinds are painted from their
// records.
bool hasStoredTexts(const TRec& rec);

// Column 4: "Unknown" for a failed or plain successful session whose log gave no address; a
// password-protected successful session keeps its own, even empty.
std::string_view shownAddress(const TRec& rec);

// The text of one column. Columns 0 and 1, where the window draws glyphs, hold a mark: "F"
// for a failed session, "P" for a password-protected one. The counts show when not 0 and a
// speed only beside its count; a stored row has speeds only when its session kept transfer
// records (a parse that failed on the first file counted it but kept none).
std::string gridCell(const TRec& rec, std::size_t column);

using GridRow = std::array<std::string, kGridColumns>;
GridRow gridRow(const TRec& rec);

}  // namespace karvex
