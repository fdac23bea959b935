#include "text/Redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using vellmark::redacted;
using vellmark::redactedLine;

namespace {

constexpr const char* home = "/home/anna";

// Each text is redacted with e-mail addresses removed, and a second time, which changes nothing.
const std::pair<const char*, const char*> cases[] = {
    // Home and users' folders
    {"log at /home/anna/.cache/x", "log at ~/.cache/x"},
    {"see /Users/berta/Library", "see ~/Library"},
    {R"(open "/Users/berta/a b")", R"(open "~/a b")"},
    {"«/Users/berta» weg", "«~» weg"},
    {"“/Users/berta”", "“~”"},
    {"(/Users/berta) [/Users/cleo]", "(~) [~]"},
    {"'/Users/berta'", "'~'"},
    {"/Users/jürgen/x", "~/x"},
    {"/Users/太郎/x", "~/x"},
    {"/Users/berta\u00A0und", "~\u00A0und"},
    // Named secrets
    {"Authorization: Bearer abcdefghij0123456789", "Authorization: Bearer <redacted>"},
    {"token: abcdefghij012345", "token <redacted>"},
    {"TOKEN=abcdefghij012345 next", "TOKEN <redacted> next"},
    {"api-key: abcdefghij012345", "api-key <redacted>"},
    {"api_key=abcdefghij012345", "api_key <redacted>"},
    {"secret = abc/def+ghi=jkl.mno_pqr", "secret <redacted>"},
    {"password:abcdefghij012345", "password <redacted>"},
    {"Passwort: abcdefghij012345", "Passwort <redacted>"},
    {"token:\n  abcdefghij012345", "token <redacted>"},
    {"(token abcdefghij012345)", "(token <redacted>)"},
    {"token abcdefghij012345 secret abcdefghij012345", "token <redacted> secret <redacted>"},
    // Keys with known prefixes
    {"key sk-abcdefghij01", "key <redacted>"},
    {"(sk-ant-api03-abc_DEF-123)", "(<redacted>)"},
    {"ghp-abcdefghij01 gho-abcdefghij01", "<redacted> <redacted>"},
    {"xoxb-1234567890ab,xoxp-1234567890ab", "<redacted>,<redacted>"},
    // E-mail addresses
    {"as anna@example.org.", "as …@…."},
    {"<anna.b+x@mail.example.co.uk>", "<…@…>"},
};

TEST(Redaction, RemovesSecretsAndIsStable) {
    for (const auto& [input, expected] : cases) {
        const auto once = redacted(input, home, false);
        EXPECT_EQ(once, expected) << input;
        EXPECT_EQ(redacted(expected, home, false), expected) << input << ", second time";
    }
}

TEST(Redaction, LeavesWhatOnlyLooksLikeASecret) {
    for (const char* text :
         {"ls /Users/ and /Users", "/users/berta/x", "password: abc", "token: abcdefghij01234",
          "tokens: abcdefghij012345", "mytoken: abcdefghij012345", "ätoken: abcdefghij012345",
          "my_token: abcdefghij012345", "the token is", "sk-abcdefghij0",
          "risk-abcdefghij01 disk-abcdefghijkl", "xoxc-1234567890ab", "anna@localhost",
          "Claude 54% used, resets 14:46", ""}) {
        EXPECT_EQ(redacted(text, home, false), text);
    }
}

TEST(Redaction, LeavesAddressesOnlyWhenAsked) {
    EXPECT_EQ(redacted("anna@example.org", home, true), "anna@example.org");
    EXPECT_EQ(redacted("token anna1234567890123 anna@example.org", home, true),
              "token <redacted> anna@example.org");
}

TEST(Redaction, HomeOfOneCharacterIsNoPath) {
    EXPECT_EQ(redacted("/usr/bin", "/", false), "/usr/bin");
    EXPECT_EQ(redacted("/usr/bin", "", false), "/usr/bin");
    EXPECT_EQ(redacted("/é/bin", "/é", false), "~/bin");
}

// A log holds what CLIs printed, and those print any bytes.
TEST(Redaction, BytesThatAreNoTextPassUnchanged) {
    EXPECT_EQ(redacted("\xFF\xFE a@b.de \xC3", home, false), "\xFF\xFE …@… \xC3");
    EXPECT_EQ(redacted("/Users/J\xFCrgen/x", home, false), "~/x");
    EXPECT_EQ(redacted("«/Users/anna» \xFF", home, false), "«~» \xFF");
    EXPECT_EQ(redacted("\U0010FFC3 \xFF", home, false), "\U0010FFC3 \xFF");
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    EXPECT_EQ(redacted(every, home, false), every);
}

TEST(Redaction, AFailureIsOneLineWithoutWhatARequestCarries) {
    const std::string opaque(40, 'A');
    const std::pair<std::string, std::string> lines[] = {
        {"GET http://localhost:8080/api/usage failed: 429 Too Many Requests; body={\"detail\": "
         "\"no\"}",
         "GET http://localhost:8080/api/usage failed: 429 Too Many Requests; body={\"detail\": "
         "\"no\"}"},
        {"GET https://ada:pw@example.org/a?key=1&b=2#c failed", "GET https://example.org/a failed"},
        {R"({"access_token": "short", "detail": "no", "apiKey":"x)",
         R"({"access_token": "<redacted>", "detail": "no", "apiKey":"<redacted>")"},
        {"Authorization: Bearer abcdefghij0123456789, ada@example.org",
         "Authorization: Bearer <redacted>, …@…"},
        {"bad session " + opaque + "!", "bad session <redacted>!"},
        {"request 11111111-1111-1111-1111-111111111111",
         "request 11111111-1111-1111-1111-111111111111"},
        {"no file /home/anna/.cache/x", "no file ~/.cache/x"},
        {" first\r\nsecond \x1b[31mto\x1b[0mken: abcdefghij012345 \xFF\n",
         "first second token <redacted> \uFFFD"},
        {"", ""},
    };
    for (const auto& [words, line] : lines) {
        EXPECT_EQ(redactedLine(words, home), line);
    }
    std::string page;
    while (page.size() < 100'000) {
        page += "<p>Größe ";
    }
    const std::string line = redactedLine(page, home);
    EXPECT_TRUE(line.ends_with("…"));
    EXPECT_LT(line.size(), 400U);
}

} // namespace
