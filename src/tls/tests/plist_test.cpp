// Reading strings from the top-level dictionary of an XML property list.
#include <gtest/gtest.h>

#include "tls/plist.hpp"

namespace tls {
namespace {

constexpr const char* kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key>
	<string>TikTok LIVE Zovuzo</string>
	<key>LSMinimumSystemVersion</key>
	<string>11.0</string>
	<key>CFBundleURLTypes</key>
	<array>
		<dict>
			<key>CFBundleShortVersionString</key>
			<string>9.9.9</string>
		</dict>
	</array>
	<key>NSHighResolutionCapable</key>
	<true/>
	<key>Nested</key>
	<dict>
		<key>CFBundleShortVersionString</key>
		<string>8.8.8</string>
	</dict>
	<!-- the version: <key>CFBundleShortVersionString</key><string>0</string> -->
	<key>CFBundleShortVersionString</key>
	<string>1.41.2</string>
	<key>Entities</key>
	<string>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; &#233;&#x1F600;<![CDATA[<raw>]]></string>
	<key>Empty</key>
	<string/>
	<key>Count</key>
	<integer>3</integer>
</dict>
</plist>
)";

TEST(PlistString, ReadsTopLevelStringsOnly) {
  EXPECT_EQ(plist_string(kInfo, "CFBundleShortVersionString"), "1.41.2");
  EXPECT_EQ(plist_string(kInfo, "CFBundleExecutable"), "TikTok LIVE Zovuzo");
  EXPECT_EQ(plist_string(kInfo, "Entities"), "<a> & \"b\" 'c' \u00e9\U0001F600<raw>");
  EXPECT_EQ(plist_string(kInfo, "Empty"), "");
  EXPECT_EQ(plist_string(kInfo, "Count"), std::nullopt);            // not a string
  EXPECT_EQ(plist_string(kInfo, "NSHighResolutionCapable"), std::nullopt);
  EXPECT_EQ(plist_string(kInfo, "Missing"), std::nullopt);
}

TEST(PlistString, RefusesWhatIsNotAWellFormedXmlPropertyList) {
  const std::string key = "<key>CFBundleShortVersionString</key>";
  for (const std::string& text : {
           std::string("bplist00\xd1\x01\x02_\x10\x1a" "CFBundleShortVersionStringT1.41"),  // binary
           "<plist><dict>" + key + "<string>1.4</string></dict>",                        // unclosed root
           "<plist><dict>" + key + "<string>1.4</strong></dict></plist>",                // mismatched tag
           "<plist><dict>" + key + "<string>1 &nbsp; 4</string></dict></plist>",         // unknown entity
           "<plist><dict>" + key + "<string>&#xD800;</string></dict></plist>",           // a surrogate
           "<plist><dict>" + key + "<string>1.4</string></dict></plist><plist/>",       // a second root
           "<plist><dict>" + key + "<string>1<b/>4</string></dict></plist>",             // markup in the string
           "<dict>" + key + "<string>1.4</string></dict>",                               // no plist root
           std::string("<plist><array><string>1.4</string></array></plist>"),
           std::string(),
       })
    EXPECT_EQ(plist_string(text, "CFBundleShortVersionString"), std::nullopt) << text;
  EXPECT_EQ(plist_string("\xEF\xBB\xBF<plist><dict>" + key + "<string>1.4</string></dict></plist>",
                         "CFBundleShortVersionString"),
            "1.4");
}

}  // namespace
}  // namespace tls
