// File: listing_table.h
//
// A listing's table with its columns declared once: each column's header
// label, the markup that opens and closes its cell, and what the cell shows
// of a record. The header row and every row are made from that one list, so
// a column cannot be labelled in one place and left out, or moved, in
// another:
//
//   using Table = report::Table<row_start, row_end,
//       report::Column<"Alias", left_open, cell_close, shown::Text<&UserRecord::alias>>,
//       report::Column<"SL", centred_open, cell_close, shown::Count<&UserRecord::level>>, ...>;
//
// A row is written as one list of typed pieces (table_row.h). The markup
// between two values, the end of one cell and the start of the next, is
// joined at compile time into one fixed piece, copied at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "page_writer.h"
#include "table_row.h"

namespace report {

// A label known at compile time, given as a template argument ("Alias").
template <std::size_t Size>
struct Label {
  char text[Size]{};
  // NOLINTNEXTLINE(google-explicit-constructor): a label is written as a literal
  consteval Label(const char (&label)[Size]) { std::copy_n(label, Size, text); }
  constexpr std::string_view view() const { return {text, Size - 1}; }
};

// What a cell shows of a record: a fixed text of the page, or the value of
// one of the record's members as a piece of its kind (table_row.h).
namespace shown {

template <const auto& text>
struct Fixed {
  template <class Record>
  static row::Fixed<text> piece(const Record& /*record*/) {
    return {};
  }
};

template <auto member>
struct Text {
  template <class Record>
  static auto piece(const Record& record) {
    return row::Text{record.*member};
  }
};

template <auto member>
struct Count {
  template <class Record>
  static auto piece(const Record& record) {
    return row::Count{record.*member};
  }
};

template <auto member>
struct Date {
  template <class Record>
  static row::Date piece(const Record& record) {
    return {record.*member};
  }
};

template <auto member>
struct IsoDate {
  template <class Record>
  static row::IsoDate piece(const Record& record) {
    return {record.*member};
  }
};

template <auto member>
struct Time {
  template <class Record>
  static row::Time piece(const Record& record) {
    return {record.*member};
  }
};

}  // namespace shown

// One column: the label of its header cell, the markup that opens and
// closes its cell in a row, and what the cell shows between them, in order.
template <Label label, const auto& open, const auto& close, class... Shown>
struct Column;

namespace table_detail {

template <class... Shown>
struct List {};

template <class... Lists>
struct Concatenated;
template <class... Shown>
struct Concatenated<List<Shown...>> {
  using type = List<Shown...>;
};
template <class... First, class... Second, class... More>
struct Concatenated<List<First...>, List<Second...>, More...>
    : Concatenated<List<First..., Second...>, More...> {};

inline constexpr auto no_text = fixed_text("");

// `Done`, then `Rest` with each run of fixed texts in it joined into one,
// the run so far being `pending`.
template <const auto& pending, class Done, class... Rest>
struct Joined;
template <const auto& pending, class... Done>
struct Joined<pending, List<Done...>> {
  using type = List<Done..., shown::Fixed<pending>>;
};
template <const auto& pending, class... Done, const auto& text, class... Rest>
struct Joined<pending, List<Done...>, shown::Fixed<text>, Rest...>
    : Joined<joined_text<pending, text>, List<Done...>, Rest...> {};
template <const auto& pending, class... Done, class Value, class... Rest>
struct Joined<pending, List<Done...>, Value, Rest...>
    : Joined<no_text, List<Done..., shown::Fixed<pending>, Value>, Rest...> {};

template <class Row>
struct JoinedRow;
template <class... Shown>
struct JoinedRow<List<Shown...>> : Joined<no_text, List<>, Shown...> {};

template <class Record, class... Shown>
void write_shown(PageWriter& page, const Record& record, List<Shown...> /*row*/) {
  report::write_row(page, Shown::piece(record)...);
}

}  // namespace table_detail

template <Label label, const auto& open, const auto& close, class... Shown>
struct Column {
  static constexpr std::string_view header_label = label.view();
  using Cell = table_detail::List<shown::Fixed<open>, Shown..., shown::Fixed<close>>;
};

// A table of `Columns`, each of its rows between the fixed texts
// `row_start` and `row_end`.
template <const auto& row_start, const auto& row_end, class... Columns>
struct Table {
  // The header row: each column's label between `label_open` and
  // `label_close`.
  static void write_header(PageWriter& page, std::string_view label_open,
                           std::string_view label_close) {
    page.write(row_start);
    ((page.write(label_open), page.write(Columns::header_label), page.write(label_close)), ...);
    page.write(row_end);
  }

  // The row of `record`. Inline, so that a listing writes it in its loop.
  template <class Record>
  static void write_row(PageWriter& page, const Record& record) {
    table_detail::write_shown(page, record, Row{});
  }

 private:
  using Row = typename table_detail::JoinedRow<typename table_detail::Concatenated<
      table_detail::List<shown::Fixed<row_start>>, typename Columns::Cell...,
      table_detail::List<shown::Fixed<row_end>>>::type>::type;
};

}  // namespace report
