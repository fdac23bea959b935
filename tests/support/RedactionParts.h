#pragma once

#include <string>

namespace vellmark::tests {

/// What the rules of redaction care about, for texts of it in any order.
inline const std::string redactionParts[] = {"token",
                                             "Password",
                                             "api_key",
                                             "secret:",
                                             "bearer =",
                                             ":",
                                             " ",
                                             "\n",
                                             "abcdefghij012345",
                                             "/home/anna",
                                             "/home/anna/x",
                                             "/Users/berta/y",
                                             "sk-abcdefghij01",
                                             "anna@example.org",
                                             "ü",
                                             "\xFF",
                                             "\xE2\x82",
                                             "\U0010FFC3",
                                             "«",
                                             "-----BEGIN RSA PRIVATE KEY-----",
                                             "-----END RSA PRIVATE KEY-----",
                                             "Authorization: ",
                                             "Cookie: a=b",
                                             "{\"apiKey\": \"",
                                             "/home/berta",
                                             "<redacted>",
                                             "https://a:b@c/",
                                             "~",
                                             "_token=",
                                             "C:\\Users\\x",
                                             "\"",
                                             "\t",
                                             "\r\n",
                                             "short",
                                             "abcdefghij.012345-token",
                                             "/home/an\nna/x",
                                             "/home/an\n",
                                             "/home/an",
                                             "\u00A0",
                                             "xpassword",
                                             "tokens"};

} // namespace vellmark::tests
