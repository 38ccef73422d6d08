/*
 * Composes SDP offers as plain strings: media_section, opus_section and data_section each return
 * one m= section, h264 writes the format line for a Video entry, and offer puts the sections under
 * a session header. The caller must number the mids by position, because offer names them 0, 1, 2
 * in the BUNDLE line without reading the sections.
 */
#pragma once
// Offers as phones and browsers write them, for the answer's media.
#include <string>
#include <vector>

namespace phonecam_rtc::testing_offers {

struct Video {
  int pt;
  std::string codec;  // "H264", "VP8", "rtx"
  std::string fmtp;   // empty: no format line
};

// transport_cc_id must not be 2 or 3, which the other extmap lines here use.
inline std::string media_section(const std::string& kind, int mid, const std::vector<Video>& codecs,
                                 int transport_cc_id) {
  std::string pts;
  // Each payload type brings its own leading space: 102 and 103 end the m= line in "SAVPF 102
  // 103".
  for (const auto& c : codecs) pts += " " + std::to_string(c.pt);
  std::string s = "m=" + kind + " 9 UDP/TLS/RTP/SAVPF" + pts + "\r\n" +
                  "c=IN IP4 0.0.0.0\r\na=rtcp:9 IN IP4 0.0.0.0\r\n"
                  "a=ice-ufrag:Ab12\r\na=ice-pwd:abcdefghijklmnopqrstuvwx\r\na=ice-options:trickle\r\n"
                  "a=fingerprint:sha-256 "
                  "3A:4B:5C:6D:7E:8F:90:A1:B2:C3:D4:E5:F6:07:18:29:3A:4B:5C:6D:7E:8F:90:A1:B2:C3:D4:E5:F6:07:18:29\r\n"
                  "a=setup:actpass\r\na=mid:" + std::to_string(mid) + "\r\n" +
                  "a=extmap:3 urn:ietf:params:rtp-hdrext:sdes:mid\r\n" +
                  "a=extmap:" + std::to_string(transport_cc_id) +
                  " http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
                  "a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
                  "a=sendonly\r\na=msid:s t" + std::to_string(mid) + "\r\na=rtcp-mux\r\na=rtcp-rsize\r\n";
  for (const auto& c : codecs) {
    const std::string clock = kind == "audio" ? "/48000/2" : "/90000";
    s += "a=rtpmap:" + std::to_string(c.pt) + " " + c.codec + clock + "\r\n";
    // Retransmission entries and audio codecs get no feedback lines.
    if (kind == "video" && c.codec != "rtx")
      for (const char* fb : {"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"})
        s += "a=rtcp-fb:" + std::to_string(c.pt) + " " + fb + "\r\n";
    if (!c.fmtp.empty()) s += "a=fmtp:" + std::to_string(c.pt) + " " + c.fmtp + "\r\n";
  }
  // Derived from the mid so that sections differ: mid 1 gives SSRC 1001.
  s += "a=ssrc:" + std::to_string(1000 + mid) + " cname:phone\r\n";
  return s;
}

// Repeats the ICE credentials and fingerprint of the media sections, as bundled sections share one
// transport.
inline std::string data_section(int mid) {
  return "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n"
         "a=ice-ufrag:Ab12\r\na=ice-pwd:abcdefghijklmnopqrstuvwx\r\na=ice-options:trickle\r\n"
         "a=fingerprint:sha-256 "
         "3A:4B:5C:6D:7E:8F:90:A1:B2:C3:D4:E5:F6:07:18:29:3A:4B:5C:6D:7E:8F:90:A1:B2:C3:D4:E5:F6:07:18:29\r\n"
         "a=setup:actpass\r\na=mid:" + std::to_string(mid) + "\r\na=sctp-port:5000\r\na=max-message-size:262144\r\n";
}

inline std::string offer(const std::vector<std::string>& sections) {
  std::string bundle = "a=group:BUNDLE";
  // For three sections this gives "a=group:BUNDLE 0 1 2".
  for (std::size_t i = 0; i < sections.size(); ++i) bundle += " " + std::to_string(i);
  std::string s = "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + bundle +
                  "\r\na=msid-semantic: WMS s\r\n";
  for (const auto& section : sections) s += section;
  return s;
}

// A mode of 1 and profile "42e01f" end in "packetization-mode=1;profile-level-id=42e01f".
inline std::string h264(const std::string& profile, int mode) {
  return "level-asymmetry-allowed=1;packetization-mode=" + std::to_string(mode) + ";profile-level-id=" + profile;
}

inline std::string opus_section(int mid, int transport_cc_id) {
  // Payload type 111 is fixed, so video entries in the same offer need other numbers.
  return media_section("audio", mid, {{111, "opus", "minptime=10;useinbandfec=1"}}, transport_cc_id);
}

}  // namespace phonecam_rtc::testing_offers
