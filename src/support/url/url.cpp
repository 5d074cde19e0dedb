/*
 * Url pairs a UrlRecord with a cached href string. The constructor and each setter first change
 * record_ and then call update_href, so href_ and the equality it drives stay in step with the
 * parts. Parsing and setting are handed to parse_record and parse_into, and the getters read
 * record_ directly.
 */
#include "support/url/url.hpp"

#include <utility>

#include "support/url/parser.hpp"
#include "support/url/percent_encoding.hpp"
#include "support/url/serializer.hpp"

namespace support::url {

namespace {

std::optional<std::string_view> view_of(const std::optional<std::string>& part) {
  if (!part) return std::nullopt;
  return std::string_view(*part);
}

}  // namespace

// href is serialised once here, and getters never recompute it.
Url::Url(detail::UrlRecord record) : record_(std::move(record)) { update_href(); }

void Url::update_href() { href_ = detail::serialize_href(record_); }

Result<Url> Url::parse(std::string_view input) {
  TRY_ASSIGN(detail::UrlRecord record, detail::parse_record(input, nullptr));
  return Url(std::move(record));
}

Result<Url> Url::parse(std::string_view input, const Url& base) {
  TRY_ASSIGN(detail::UrlRecord record, detail::parse_record(input, &base.record_));
  return Url(std::move(record));
}

std::optional<std::string_view> Url::password() const {
  if (record_.password.empty()) return std::nullopt;
  return record_.password;
}

std::optional<std::string_view> Url::host() const { return view_of(record_.host); }

std::optional<std::uint16_t> Url::port_or_known_default() const {
  return record_.port ? record_.port : detail::default_port(record_.scheme);
}

std::optional<std::string_view> Url::query() const { return view_of(record_.query); }

std::optional<std::string_view> Url::fragment() const { return view_of(record_.fragment); }

void Url::set_path(std::string_view path) {
  // A URL with an opaque path keeps both its path and its href.
  if (record_.has_opaque_path) return;
  // Only the scheme can fail to parse.
  (void)detail::parse_into(record_, path, detail::StartAt::path);
  update_href();
}

void Url::set_query(std::optional<std::string_view> query) {
  if (query) {
    (void)detail::parse_into(record_, *query, detail::StartAt::query);
  } else {
    // This drops the '?' entirely, whereas "" leaves a bare '?'.
    record_.query.reset();
  }
  update_href();
}

Status Url::set_scheme(std::string_view scheme) {
  // On failure TRY returns at once, so the unchanged record and its href stay as they were.
  TRY(detail::parse_into(record_, scheme, detail::StartAt::scheme));
  update_href();
  return ok();
}

std::string Url::origin() const { return detail::serialize_origin(record_); }

}  // namespace support::url
