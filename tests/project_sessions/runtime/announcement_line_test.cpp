// What the runtime's first line means: an address, the runtime's refusal, or
// something the shell does not understand.

#include "project_sessions/runtime/announcement_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using project_sessions::parse_announcement_line;

constexpr const char* invalid_address = "The local process returned an invalid address.";

struct LineCase {
  const char* name;
  std::string line;
  // Exactly one of the two.
  std::optional<std::string> address;
  std::optional<std::string> error;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

LineCase accepted(const char* name, std::string line, std::string address) {
  return {name, std::move(line), std::move(address), std::nullopt};
}
LineCase refused(const char* name, std::string line, std::string error) {
  return {name, std::move(line), std::nullopt, std::move(error)};
}
LineCase unexpected(const char* name, const std::string& line) {
  return refused(name, line, "Unexpected response from the local process: " + line);
}

const std::string prefix = "Vanto local prototype: ";

class AnnouncementLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(AnnouncementLine, GivesTheAddressOrTheRightText) {
  const LineCase& c = GetParam();
  auto parsed = parse_announcement_line(c.line);
  if (c.address) {
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->href(), *c.address);
  } else {
    ASSERT_FALSE(parsed) << "accepted as " << parsed->href();
    EXPECT_EQ(parsed.error(), *c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AnnouncementLine,
    ::testing::Values(
        accepted("Plain", prefix + "http://127.0.0.1:5000/", "http://127.0.0.1:5000/"),
        accepted("TwoBlanksBeforeAndOneAfter", prefix + "  http://127.0.0.1:5000/ ", "http://127.0.0.1:5000/"),
        // The reader strips a CR before the line feed; one left in the line is white space.
        accepted("CarriageReturnLeftInTheLine", prefix + "http://127.0.0.1:5000/\r", "http://127.0.0.1:5000/"),
        // White space in the Unicode sense, which the URL parser itself would not strip.
        accepted("UnicodeWhiteSpaceAround", prefix + "\u00A0\u3000http://127.0.0.1:5000/\u2029\u0085",
                 "http://127.0.0.1:5000/"),
        accepted("NoFinalSlash", prefix + "http://127.0.0.1:5000", "http://127.0.0.1:5000/"),
        accepted("ShortLoopbackFormNormalised", prefix + "http://127.1:5000/", "http://127.0.0.1:5000/"),
        accepted("UpperCaseSchemeNormalised", prefix + "HTTP://127.0.0.1:5000/", "http://127.0.0.1:5000/"),
        accepted("FragmentNotLookedAt", prefix + "http://127.0.0.1:5000/#editor", "http://127.0.0.1:5000/#editor"),
        accepted("UserAndPasswordNotLookedAt", prefix + "http://user:secret@127.0.0.1:5000/",
                 "http://user:secret@127.0.0.1:5000/"),
        accepted("DotSegmentsResolveToTheRoot", prefix + "http://127.0.0.1:5000/a/..", "http://127.0.0.1:5000/"),
        refused("DefaultPortIsNoPort", prefix + "http://127.0.0.1:80/", invalid_address),
        refused("NoPort", prefix + "http://127.0.0.1/", invalid_address),
        refused("Localhost", prefix + "http://localhost:5000/", invalid_address),
        refused("AnotherLoopbackAddress", prefix + "http://127.0.0.2:5000/", invalid_address),
        refused("IPv6Loopback", prefix + "http://[::1]:5000/", invalid_address),
        refused("Https", prefix + "https://127.0.0.1:5000/", invalid_address),
        refused("WebSocket", prefix + "ws://127.0.0.1:5000/", invalid_address),
        refused("AnotherPath", prefix + "http://127.0.0.1:5000/editor", invalid_address),
        refused("AQuery", prefix + "http://127.0.0.1:5000/?project=1", invalid_address),
        refused("AnEmptyQuery", prefix + "http://127.0.0.1:5000/?", invalid_address),
        refused("ErrorLineCreated", "Project could not be created: the folder exists",
                "Project could not be created: the folder exists"),
        refused("ErrorLineOpenedWholeAndUnchanged", "Project could not be opened:  not a UFO \t",
                "Project could not be opened:  not a UFO \t"),
        refused("ErrorLineWithoutReason", "Project could not be opened:", "Project could not be opened:"),
        unexpected("LowerCasePrefix", "vanto local prototype: http://127.0.0.1:5000/"),
        unexpected("PrefixWithoutItsBlank", "Vanto local prototype:http://127.0.0.1:5000/"),
        unexpected("BlankBeforeThePrefix", " Vanto local prototype: http://127.0.0.1:5000/"),
        unexpected("LowerCaseErrorLine", "project could not be opened: not a UFO"),
        unexpected("ALogLine", "INFO: serving on 127.0.0.1:5000"), unexpected("AnEmptyLine", ""),
        refused("NothingAfterThePrefix", prefix, "relative URL without a base"),
        refused("BlanksAfterThePrefix", prefix + "   ", "relative URL without a base"),
        refused("NoScheme", prefix + "127.0.0.1:5000/", "relative URL without a base"),
        refused("EmptyHost", prefix + "http://:5000/", "empty host"),
        refused("PortTooLarge", prefix + "http://127.0.0.1:65536/", "invalid port number"),
        refused("PortNotANumber", prefix + "http://127.0.0.1:50x0/", "invalid port number"),
        refused("BadIPv4", prefix + "http://127.0.0.256:5000/", "invalid IPv4 address"),
        refused("BadIPv6", prefix + "http://[::1:5000/", "invalid IPv6 address"),
        refused("ForbiddenHostCharacter", prefix + "http://127.0.0.1<:5000/", "invalid domain character"),
        refused("NonAsciiHost", prefix + "http://b\u00FCcher:5000/", "invalid international domain name")),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

}  // namespace
