/*
 * Checks how pictures are loaded and turned into square RGBA of a requested size. The decoding
 * tests build PNG, JPEG and WebP files in memory, pass them to decode_square_picture and look at
 * single pixels of the result. The fetching tests write files into a folder of their own, where a
 * small shell script takes the place of curl, so download can be checked without a network for its
 * arguments, its size limit and its handling of failures. fetch_picture is then tried on local
 * gift files and on sample links.
 */
#include "renderer/battle3d/picture_fetch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "picture_decode/png_rgba.hpp"
#include "renderer/battle3d/picture_decode.hpp"

namespace renderer::battle3d {
namespace {

namespace fs = std::filesystem;

struct Pixel {
  std::uint8_t r, g, b;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Opaque columns: red left of x 150, green to x 450, blue from there.
std::vector<std::uint8_t> three_bands(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // The borders are a quarter and three quarters of the width, so the middle band of a 2:1
      // picture is exactly its centre square: 150 to 450 for a width of 600.
      const Pixel c = x < width / 4 ? Pixel{255, 0, 0} : x < width * 3 / 4 ? Pixel{0, 255, 0} : Pixel{0, 0, 255};
      rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    }
  return rgba;
}

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  auto file = picture_decode::png::encode(width, height, rgba);
  EXPECT_TRUE(file);
  // A failed encoding is reported by the check above; the empty result then lets the test go on
  // without reading a missing value.
  return file.value_or(std::vector<std::uint8_t>{});
}

std::vector<std::uint8_t> jpeg_of(int width, int height) {
  // Each byte is 90, so the picture is plain grey. JPEG has no alpha, so the fourth byte of each
  // pixel is lost.
  const std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 90);
  tjhandle encoder = tjInitCompress();
  // Starting from a null pointer makes the library allocate the output itself, so the bytes are
  // copied into the vector before tjFree releases them.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(encoder, rgba.data(), width, width * 4, height, TJPF_RGBA, &out, &size, TJSAMP_420, 90, 0),
            0);
  std::vector<std::uint8_t> file(out, out + size);
  tjFree(out);
  tjDestroy(encoder);
  return file;
}

std::vector<std::uint8_t> webp_of(int width, int height) {
  // Alpha is 200 as well, and lossless coding keeps it exact, so a test can tell kept alpha from
  // alpha set to 255.
  const std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 200);
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  std::vector<std::uint8_t> file(out, out + size);
  WebPFree(out);
  return file;
}

Pixel pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  // Rows follow each other without padding, four bytes to a pixel: in a width of 10, pixel (5, 5)
  // starts at (5 * 10 + 5) * 4 = 220.
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

TEST(PictureDecodeTest, AWidePictureComesBackAsItsCentreSquare) {
  const auto square = decode_square_picture(png_of(600, 300, three_bands(600, 300)), 224);
  ASSERT_TRUE(square);
  ASSERT_EQ(square->size(), 224u * 224 * 4);
  // Scaled to 448 x 224, 112 columns go on each side: only the green middle
  // (source columns 150 to 449) is left, up to the filter's blend at the edges.
  for (std::uint32_t y : {0u, 111u, 223u})
    for (std::uint32_t x = 2; x < 222; ++x) ASSERT_EQ(pixel(*square, 224, x, y), (Pixel{0, 255, 0})) << x << "," << y;
  EXPECT_EQ((*square)[3], 255);
}

TEST(PictureDecodeTest, ATallPictureKeepsItsMiddleRows) {
  std::vector<std::uint8_t> rgba;
  // Three bands of 30 rows with blue at 0, 128 and 255, so the value that comes back tells which
  // part of the height was kept.
  for (std::uint32_t y = 0; y < 90; ++y)
    for (std::uint32_t x = 0; x < 30; ++x) rgba.insert(rgba.end(), {0, 0, static_cast<std::uint8_t>(y < 30 ? 0 : y < 60 ? 128 : 255), 255});
  const auto square = decode_square_picture(png_of(30, 90, rgba), 10);
  ASSERT_TRUE(square);
  // Scaled to 10 x 30, the picture loses ten rows at the top and ten at the bottom. Row 5 of the
  // result is scaled row 15, near source row 45, inside the 128 band.
  EXPECT_EQ(pixel(*square, 10, 5, 5).b, 128);
}

TEST(PictureDecodeTest, ReadsJpegAndWebpAsOpaqueOrStraightRgba) {
  const auto jpeg = decode_square_picture(jpeg_of(64, 32), 16);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->size(), 16u * 16 * 4);
  EXPECT_EQ((*jpeg)[3], 255);
  // JPEG is lossy, so the grey may come back a few steps away from 90.
  EXPECT_NEAR((*jpeg)[0], 90, 3);
  const auto webp = decode_square_picture(webp_of(20, 40), 16);
  ASSERT_TRUE(webp);
  EXPECT_EQ((*webp)[3], 200);
}

TEST(PictureDecodeTest, RefusesUnknownDamagedAndOversizedPictures) {
  const std::vector<std::uint8_t> text = {'G', 'I', 'F', '8', '9', 'a'};
  // Half of a valid PNG: it starts correctly, so the kind is recognised and the damage shows only
  // while decoding.
  auto cut = png_of(40, 40, std::vector<std::uint8_t>(40 * 40 * 4, 9));
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(decode_square_picture(text, 16));
  EXPECT_FALSE(decode_square_picture(cut, 16));
  EXPECT_FALSE(decode_square_picture({}, 16));
  // 4096 is the largest side accepted. Each format is tried just above it, in width or in height,
  // and the last check shows that 4096 itself passes.
  EXPECT_FALSE(decode_square_picture(png_of(4097, 1, std::vector<std::uint8_t>(4097 * 4, 1)), 16));
  EXPECT_FALSE(decode_square_picture(jpeg_of(4100, 8), 16));
  EXPECT_FALSE(decode_square_picture(webp_of(1, 4097), 16));
  EXPECT_TRUE(decode_square_picture(png_of(4096, 1, std::vector<std::uint8_t>(4096 * 4, 1)), 16));
}

class PictureFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs at the same time, and tests within one run, out
    // of each other's folders.
    dir_ = fs::temp_directory_path() / ("picture-fetch-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A stand-in for curl: a shell script with `body`.
  std::string fake_curl(const std::string& body) {
    const fs::path path = dir_ / "curl";
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before anything tries to run it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // The script has to be executable, because it is started by its path as a program.
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

TEST_F(PictureFetchTest, RunsCurlWithExactlyItsArgumentsAndNothingOnItsInputOrErrors) {
  write(dir_ / "body.png", png_of(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 77)));
  // The script writes its arguments one per line, then where its input and error output lead, and
  // sends the picture to its standard output as the body.
  const std::string curl = fake_curl("printf '%s\\n' \"$@\" > '" + (dir_ / "args").string() +
                                     "'\nreadlink /proc/self/fd/0 /proc/self/fd/2 > '" +
                                     (dir_ / "stdio").string() + "'\ncat '" + (dir_ / "body.png").string() + "'");
  // The space, semicolon and $(x) would be split or run by a shell. Finding the link whole on one
  // line of the argument list shows that it was passed as a single argument.
  const std::string link = "https://p16.tiktokcdn.com/a b;$(x).png";
  const auto body = download(curl, link);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, png_of(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 77)));
  EXPECT_EQ(base::read_file(dir_ / "args"),
            "--silent\n--fail\n--proto\n=https\n--max-redirs\n0\n--max-filesize\n4194304\n--max-time\n15\n"
            "--output\n-\n" + link + "\n");
  EXPECT_EQ(base::read_file(dir_ / "stdio"), "/dev/null\n/dev/null\n");
}

TEST_F(PictureFetchTest, ABodyOverTheLimitWithoutALengthFailsAndEndsCurl) {
  // yes writes without end, so download has to count the bytes itself and stop the program, or
  // this call would not return. exec puts yes in the shell's place, so the process that is stopped
  // is the one writing.
  EXPECT_FALSE(download(fake_curl("exec yes"), "https://p16.tiktokcdn.com/a.png"));
  // 4194304 is 4 * 1024 * 1024. A body of exactly that size is accepted and one more byte is
  // refused.
  const auto exact = download(fake_curl("exec head -c 4194304 /dev/zero"), "https://p16.tiktokcdn.com/a.png");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), kLargestPictureFile);
  EXPECT_FALSE(download(fake_curl("exec head -c 4194305 /dev/zero"), "https://p16.tiktokcdn.com/a.png"));
}

TEST_F(PictureFetchTest, AFailingOrMissingCurlGivesNothing) {
  // The exit status counts even though some output arrived: a partial body is thrown away. Ending
  // by a signal and a program that cannot be started give nothing either.
  EXPECT_FALSE(download(fake_curl("echo partial; exit 22"), "https://p16.tiktokcdn.com/a.png"));
  EXPECT_FALSE(download(fake_curl("kill -9 $$"), "https://p16.tiktokcdn.com/a.png"));
  EXPECT_FALSE(download((dir_ / "no-such-curl").string(), "https://p16.tiktokcdn.com/a.png"));
}

TEST_F(PictureFetchTest, ReadsLocalGiftPicturesUpToTheLimit) {
  const fs::path gift = dir_ / "gifts" / "123.img";
  // The file holds WebP data under the name .img, so its format has to be found from the bytes and
  // not from the ending.
  write(gift, webp_of(40, 40));
  const auto picture = fetch_picture(gift.string(), 32);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), 32u * 32 * 4);

  const fs::path big = dir_ / "gifts" / "124.img";
  auto file = png_of(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 1));
  // The front of the file is still a whole 8 x 8 PNG, so what is tried here is the size of the
  // file, one byte over the limit.
  file.resize(kLargestPictureFile + 1);  // trailing bytes after the PNG's end
  write(big, file);
  EXPECT_FALSE(fetch_picture(big.string(), 32));
  // This file was not written; a missing gift picture gives nothing, just like one that is too
  // large.
  EXPECT_FALSE(fetch_picture((dir_ / "gifts" / "125.img").string(), 32));
}

TEST_F(PictureFetchTest, SampleLinksAreDrawnAtTheAskedSize) {
  // The number may carry a plus sign, as in the links the cache lets in.
  const auto sample = fetch_picture("sample:+3", 224);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->size(), 224u * 224 * 4);
  // The sample number is valid, so it is the size of 2048 that is refused.
  EXPECT_FALSE(fetch_picture("sample:3", 2048));
}

}  // namespace
}  // namespace renderer::battle3d
