// SPDX-License-Identifier: MIT
#include "FrameRenderer.h"
#include "PictureFolder.h"
#include "RawClient.h"
#include "SimCamera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace vxsim;
using namespace vxsim::test;
namespace fs = std::filesystem;

namespace
{

// A scratch folder of small rendered pictures, removed with the fixture.
class PictureFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vxsim-pictures-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the buffer in place, so pattern holds the created
        // folder's path afterwards; a null result fails the setup.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // remove_all deletes the folder together with everything each test wrote into it.
    void TearDown() override { fs::remove_all(m_folder); }

    // Writes a distinct 64 x 48 picture (its pattern moved by `sequence`) and returns its bytes.
    std::string writePicture(const std::string &name, uint64_t sequence)
    {
        FrameRenderer renderer;
        FrameRenderer::Picture wanted;
        wanted.width = 64;
        wanted.height = 48;
        wanted.sequence = sequence;
        const std::vector<uint8_t> jpeg = renderer.render(wanted);
        // The bytes are returned exactly as written, so tests can compare served pictures with
        // them byte for byte.
        const std::string bytes(jpeg.begin(), jpeg.end());
        writeFile(name, bytes);
        return bytes;
    }
    void writeFile(const std::string &name, const std::string &bytes)
    {
        // The temporary ofstream is closed when the statement ends, so the file is complete before
        // load reads it.
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }
    static std::string text(const PictureFolder::Picture &picture)
    {
        // Picture is used through -> with begin and end, and its bytes are copied into a string
        // for comparison.
        return {picture->begin(), picture->end()};
    }

    fs::path m_folder;
};

} // namespace

// Only regular files ending in .jpg count, in any case (a.JPG included); notes.txt and the
// directory sub.jpg are skipped. Files written as b, a, c are ordered a, b, c, and
// picture(sequence) wraps around: sequence 3 gives a again and sequence 4 gives b.
TEST_F(PictureFolderTest, cycles_through_the_pictures_in_name_order)
{
    const std::string b = writePicture("b.jpg", 2);
    const std::string a = writePicture("a.JPG", 1);
    const std::string c = writePicture("c.jpg", 3);
    writeFile("notes.txt", "not a picture");
    fs::create_directory(m_folder / "sub.jpg");

    std::string error;
    const auto folder = PictureFolder::load(m_folder.string(), &error);
    ASSERT_TRUE(folder) << error;
    ASSERT_EQ(folder->size(), 3u);
    const std::string expected[] = {a, b, c, a, b};
    for (uint64_t sequence = 0; sequence < 5; ++sequence)
        EXPECT_EQ(text(folder->picture(sequence)), expected[sequence]) << sequence;
}

// Kept to this file: another file of sim_tests has its own RefusedCase.
namespace
{

struct RefusedCase {
    const char *name;
    const char *fileName; // written into the folder unless empty
    const char *bytes;
    // The length is given separately because a row's bytes may be empty or contain a zero byte, so
    // strlen would not give it.
    size_t size;
    const char *errorPart;
};

class PictureFolderRefused : public PictureFolderTest,
                             public ::testing::WithParamInterface<RefusedCase>
{
};

} // namespace

TEST_P(PictureFolderRefused, refuses_a_folder_it_cannot_serve)
{
    const RefusedCase &c = GetParam();
    // A valid a.jpg is always present, so the refusal comes from the one bad b.jpg, and the error
    // must name that file.
    writePicture("a.jpg", 1);
    if (*c.fileName)
        writeFile(c.fileName, std::string(c.bytes, c.size));
    std::string error;
    EXPECT_FALSE(PictureFolder::load(m_folder.string(), &error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PictureFolderRefused,
    ::testing::Values(RefusedCase{"cut_short", "b.jpg", "\xFF\xD8\xFF\xE0\x00\x10", 6, "b.jpg"},
                      RefusedCase{"trailing_bytes", "b.jpg", "\xFF\xD8\xFF\xD9\r\n", 6, "b.jpg"},
                      RefusedCase{"not_jpeg", "b.jpg", "GIF89a..", 8, "b.jpg"},
                      RefusedCase{"empty", "b.jpg", "", 0, "b.jpg"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PictureFolderTest, refuses_a_missing_or_empty_folder)
{
    std::string error;
    // A missing path gives an error that names it; the existing but empty folder gives an error
    // containing "no *.jpg".
    EXPECT_FALSE(PictureFolder::load((m_folder / "missing").string(), &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(PictureFolder::load(m_folder.string(), &error));
    EXPECT_NE(error.find("no *.jpg"), std::string::npos) << error;
}

TEST_F(PictureFolderTest, camera_streams_the_folder_pictures_with_its_status_blocks)
{
    const std::string pictures[] = {writePicture("1.jpg", 1), writePicture("2.jpg", 2)};
    CameraConfig config;
    config.frameRate = 30;
    config.state.resolution = 7; // the folder decides the size, not the resolution setting
    // A null error pointer is accepted here.
    config.pictureFolder = PictureFolder::load(m_folder.string(), nullptr);
    ASSERT_TRUE(config.pictureFolder);
    SimCamera camera(config);
    ASSERT_TRUE(camera.start());

    RawClient client(camera.port());
    ASSERT_TRUE(client.get("/GetData.cgi", "admin", "admin"));
    std::vector<StreamPart> parts;
    size_t shown = 0, status = 0;
    // Reads up to 300 times, 100 ms each, and rebuilds the counts from the full split each time
    // until six complete pictures have arrived.
    for (int round = 0; round < 300 && shown < 6; ++round) {
        const std::string all = client.read(64 << 20, 100);
        const size_t end = all.find("\r\n\r\n");
        if (end == std::string::npos)
            continue;
        parts = splitStream(all.substr(end + 4));
        shown = status = 0;
        for (const StreamPart &part : parts)
            (part.status ? status : shown) += part.complete;
    }
    ASSERT_GE(shown, 6u);
    // About one status part is expected per picture, with one fewer tolerated.
    EXPECT_GE(status, shown - 1);
    bool seen[2] = {false, false};
    for (const StreamPart &part : parts) {
        if (part.status || !part.complete)
            continue;
        // Each complete picture must equal one of the two written files byte for byte, and both
        // files must appear among the pictures shown.
        const bool first = part.bytes == pictures[0];
        ASSERT_TRUE(first || part.bytes == pictures[1]) << "a picture not from the folder";
        seen[first ? 0 : 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}
