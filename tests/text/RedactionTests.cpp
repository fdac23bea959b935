#include "support/RedactionParts.h"
#include "text/Redaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vellmark::tests {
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
    // A mark belongs to what it follows
    {"\u26A0\uFE0Fsk-ant-abcdefghij01", "\u26A0\uFE0F<redacted>"},
    {"\U0001F511\uFE0Fpassword=abcdefghij012345", "\U0001F511\uFE0Fpassword <redacted>"},
    // E-mail addresses
    {"as anna@example.org.", "as …@…."},
    {"<anna.b+x@mail.example.co.uk>", "<…@…>"},
};

TEST(Redaction, RemovesSecretsAndIsStable) {
    for (const auto& [input, expected] : cases) {
        const auto once = redacted(input, home);
        EXPECT_EQ(once, expected) << input;
        EXPECT_EQ(redacted(expected, home), expected) << input << ", second time";
    }
}

// Beyond the five rules; each input is left as it stands by those alone.
const std::pair<std::string, std::string> furtherCases[] = {
    {"ghp_" + std::string(36, 'a') + " is bad", "<redacted> is bad"},
    {"github_pat_11ABCDEFG0abcdefghij_klm, glpat-abcdefghij0123456789", "<redacted>, <redacted>"},
    {"id AKIAABCDEFGHIJKLMNOP", "id <redacted>"},
    {"AIzaSyA-abcdefghijklmnopqrstuvwxyz01234", "<redacted>"},
    {"ya29.a0AfH6SMBabcdefghij_klm", "<redacted>"},
    {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.abc-def_g", "<redacted>"},
    {"sk_live_abcdefghij0123 rk_test_abcdefghij0123", "<redacted> <redacted>"},
    {"xoxc-1234567890ab", "<redacted>"},
    {"npm_abcdefghijklmnopqrstuvwxyz0123", "<redacted>"},
    {R"({"token": "abc", "n": 1})", R"({"token": "<redacted>", "n": 1})"},
    {R"({"client_secret":"a\"b","x":"y"})", R"({"client_secret":"<redacted>","x":"y"})"},
    {R"({"apiKey": "cut off)", R"({"apiKey": "<redacted>")"},
    {"https://example.org/?access_token=abc123&x=1",
     "https://example.org/?access_token=<redacted>&x=1"},
    {"CLAUDE_CODE_OAUTH_TOKEN='abc123def'", "CLAUDE_CODE_OAUTH_TOKEN='<redacted>'"},
    {"PASSWORD=hunter2", "PASSWORD=<redacted>"},
    {"Authorization: Bearer abc", "Authorization: Bearer <redacted>"},
    {R"("authorization": "Basic YTpi", next)", R"("authorization": "<redacted>", next)"},
    {"-H 'Authorization: abc' x", "-H 'Authorization: <redacted>' x"},
    {"Set-Cookie: session=1; Path=/\nnext", "Set-Cookie: <redacted>\nnext"},
    {"ftp://ada:pw@backup/x", "ftp://<redacted>@backup/x"},
    {"ftp://ada:p@w@backup/x", "ftp://<redacted>@backup/x"},
    {"at /home/berta/x and (/var/home/berta/y)", "at ~/x and (~/y)"},
    {"file:///home/berta", "file://~"},
    {R"(C:\Users\berta\x)", R"(~\x)"},
    {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNz\nAAAA==\n-----END OPENSSH PRIVATE KEY-----\nok",
     "<redacted>\nok"},
    {"-----BEGIN PRIVATE KEY-----\nMIIEvQ", "<redacted>"},
};

TEST(Redaction, RemovesMoreUnlessTheRulesAreStrict) {
    for (const auto& [input, expected] : furtherCases) {
        EXPECT_EQ(redacted(input, home), expected) << input;
        EXPECT_EQ(redacted(expected, home), expected) << "second time";
        EXPECT_EQ(redacted(input, home, {.strictRules = true}), input);
    }
    for (const char* text :
         {"output_tokens=1200000", R"({"tokens": 12, "keys": [1]})", "monkey=bananas",
          "the /home directory", "token=short", "see https://example.org/a?b=c", "cookies: none"}) {
        EXPECT_EQ(redacted(text, home), text);
    }
}

TEST(Redaction, LeavesWhatOnlyLooksLikeASecret) {
    for (const char* text :
         {"ls /Users/ and /Users", "/users/berta/x", "password: abc", "token: abcdefghij01234",
          "tokens: abcdefghij012345", "mytoken: abcdefghij012345", "ätoken: abcdefghij012345",
          "my_token: abcdefghij012345", "a\u0308token: abcdefghij012345", "the token is",
          "sk-abcdefghij0", "risk-abcdefghij01 disk-abcdefghijkl", "xoxc-1234567890ab",
          "anna@localhost", "Claude 54% used, resets 14:46", ""}) {
        EXPECT_EQ(redacted(text, home, {.strictRules = true}), text);
    }
}

TEST(Redaction, LeavesAddressesOnlyWhenAsked) {
    EXPECT_EQ(redacted("anna@example.org", home, {.includeEmails = true}), "anna@example.org");
    EXPECT_EQ(redacted("token anna1234567890123 anna@example.org", home, {.includeEmails = true}),
              "token <redacted> anna@example.org");
}

TEST(Redaction, HomeOfOneCharacterIsNoPath) {
    EXPECT_EQ(redacted("/usr/bin", "/"), "/usr/bin");
    EXPECT_EQ(redacted("/usr/bin", ""), "/usr/bin");
    EXPECT_EQ(redacted("/é/bin", "/é"), "~/bin");
}

// A log holds what CLIs printed, and those print any bytes.
TEST(Redaction, BytesThatAreNoTextPassUnchanged) {
    EXPECT_EQ(redacted("\xFF\xFE a@b.de \xC3", home), "\xFF\xFE …@… \xC3");
    EXPECT_EQ(redacted("/Users/J\xFCrgen/x", home), "~/x");
    EXPECT_EQ(redacted("«/Users/anna» \xFF", home), "«~» \xFF");
    EXPECT_EQ(redacted("\U0010FFC3 \xFF", home), "\U0010FFC3 \xFF");
    EXPECT_EQ(redacted("\xFF\napi_key=a\U0010FFC3z", home), "\xFF\napi_key=<redacted>");
    EXPECT_EQ(redacted("api_key=a\U0010FFC3z", home), "api_key=<redacted>") << "as in that text";
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    EXPECT_EQ(redacted(every, home), every);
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
    EXPECT_LT(line.size(), 700U);
}

std::vector<std::pair<std::string, RemovedKind>> removedFrom(const std::string& text) {
    std::vector<std::pair<std::string, RemovedKind>> result;
    const auto found = redactedWithPlaces(text, home);
    for (const RemovedPlace& place : found.value().places) {
        result.emplace_back(found->text.substr(place.begin, place.end - place.begin), place.kind);
    }
    return result;
}

TEST(Redaction, TellsWhatWasRemovedWhere) {
    using enum RemovedKind;
    using Removed = std::vector<std::pair<std::string, RemovedKind>>;
    EXPECT_EQ(removedFrom("~ <redacted> …@… are words"), Removed());
    EXPECT_EQ(
        removedFrom("/home/anna/x token: abcdefghij012345 as anna@example.org in /home/berta"),
        (Removed{{"~", path}, {"<redacted>", key}, {"…@…", address}, {"~", path}}));
    // What a later rule takes in counts once, and by what took it in.
    EXPECT_EQ(removedFrom("Cookie: me=anna@example.org; dir=/home/anna; x"),
              (Removed{{"<redacted>", key}}));
    EXPECT_EQ(removedFrom("Authorization: Bearer abcdefghij0123456789 of /Users/berta"),
              (Removed{{"<redacted>", key}, {"~", path}}));
    EXPECT_EQ(removedFrom("\xFF/home/anna \xFF\xFE a@b.de \xC3"),
              (Removed{{"~", path}, {"…@…", address}}));
}

// Whatever the rules do to each other's results: the text stays what it is without places, and a
// place is what stands for something removed.
TEST(Redaction, PlacesFitTheTextWhateverMeetsInIt) {
    const std::vector<std::string> marks{"~", "<redacted>", "…@…", "\"<redacted>\"", "<redacted>@"};
    std::mt19937 random(1);
    const auto upTo = [&random](std::size_t most) {
        return std::uniform_int_distribution<std::size_t>(0, most)(random);
    };
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        for (std::size_t count = upTo(16); count > 0; --count) {
            text += redactionParts[upTo(std::size(redactionParts) - 1)];
        }
        const auto found = redactedWithPlaces(text, home);
        ASSERT_EQ(found.value().text, redacted(text, home)) << testing::PrintToString(text);
        const std::string words = redactedWords(text, home);
        ASSERT_EQ(redactedWords(words, home), words) << testing::PrintToString(text);
        std::size_t end = 0;
        for (const RemovedPlace& place : found->places) {
            ASSERT_LE(end, place.begin) << testing::PrintToString(text);
            ASSERT_TRUE(std::ranges::count(
                            marks, found->text.substr(place.begin, place.end - place.begin)) == 1)
                << testing::PrintToString(text) << " at " << place.begin;
            end = place.end;
        }
    }
}

} // namespace
} // namespace vellmark::tests
