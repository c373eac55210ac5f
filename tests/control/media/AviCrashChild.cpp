// SPDX-License-Identifier: MIT
// Records pictures and sound into an AVI file through the real writer and never finishes it:
// the test that starts it kills it with SIGKILL. Prints the number of pictures written after
// each one.
//   avi_crash_child <folder> <pictures> pause   stops after that many pictures and waits
//   avi_crash_child <folder> <pictures> run     goes on recording until killed
#include "AviWriter.h"

#include "TestJpeg.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace tavlin;

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int pictures = std::atoi(argv[2]);
    const bool keepGoing = std::strcmp(argv[3], "run") == 0;
    const Bytes jpegs[] = {EncodeJpeg(320, 240, false, false, 80, 10),
                           EncodeJpeg(320, 240, false, false, 80, 120),
                           EncodeJpeg(320, 240, false, false, 80, 230)};
    Bytes sound(1600); // 100 ms a picture
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = uint8_t(i * 31);

    AviWriter writer;
    for (int i = 0; keepGoing || i < pictures; ++i) {
        writer.AddAudio(sound.data(), sound.size());
        const Bytes &jpeg = jpegs[i % 3];
        writer.AddFrame(jpeg.data(), jpeg.size(), folder, QStringLiteral("cam"), 10.0F);
        std::printf("%d\n", i + 1);
        std::fflush(stdout);
    }
    for (;;)
        ::pause();
}
