// A world from someone else names files and urls: every node that reads what
// a url names reads regular local files only. A FIFO is refused without
// waiting for a writer (the read returns and says why), and no url makes a
// network connection.
#include "core/MwRuntime.h"
#include "core/MwScript.h"
#include "nodes/MwImageTexture.h"
#include "tests/support/HangWatch.h"
#include "tests/support/InTempFolder.h"
#include "tests/support/LocalListener.h"
#include "tests/support/QbTest.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoNode.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

class HostileUrls : public qbtest::InTempFolder {
protected:
    std::string put(const std::string &name, const std::string &text)
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
        return folder + "/" + name;
    }
    // Reads the world, then loads its scripts as their first rendering would.
    SoNode *readWorld(const std::string &body)
    {
        const std::string path = put("world.wrl", "#VRML V2.0 utf8\n" + body);
        SoNode *world = MwRuntime::readFile(path.c_str(), TRUE);
        if (!world)
            return nullptr;
        world->ref();
        SoSearchAction sa;
        sa.setType(MwScript::getClassTypeId());
        sa.setInterest(SoSearchAction::ALL);
        sa.apply(world);
        for (int i = 0; i < sa.getPaths().getLength(); i++)
            static_cast<MwScript *>(sa.getPaths()[i]->getTail())->loadCode();
        return world;
    }
};

// Every node that reads a file, each naming `url`.
std::string nodesNaming(const std::string &url, const std::string &scriptUrl)
{
    const std::string u = "\"" + url + "\"";
    return "Inline { url " + u + " }\n"
           "Shape { appearance Appearance { texture ImageTexture { url " + u + " } } geometry Box { } }\n"
           "Shape { appearance Appearance { texture MovieTexture { url " + u + " } } geometry Box { } }\n"
           "Sound { source AudioClip { url " + u + " } }\n"
           "Script { url \"" + scriptUrl + "\" }\n";
}

}  // namespace

TEST_F(HostileUrls, FifosAreRefusedWithoutWaiting)
{
    for (const char *name : {"pipe.wrl", "pipe.gif", "pipe.png", "pipe.mpg", "pipe.wav", "pipe.js", "pipe.obj",
                             "pipe.mtl", "pipe-tex.png"})
        ASSERT_EQ(::mkfifo((folder + "/" + name).c_str(), 0600), 0) << name;
    const char *const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    put("lib.obj", std::string("mtllib pipe.mtl\n") + triangle);
    put("tex.mtl", "newmtl m\nKd 1 0 0\nmap_Kd pipe-tex.png\n");
    put("tex.obj", std::string("mtllib tex.mtl\nusemtl m\n") + triangle);

    qbtest::HangWatch watch("reading a world that names FIFOs");
    std::string world;
    // Full paths: a relative url is looked up among regular files only.
    for (const char *name : {"pipe.wrl", "pipe.gif", "pipe.png", "pipe.mpg", "pipe.wav"})
        world += nodesNaming(folder + "/" + name, "http:/" + folder + "/pipe.js");
    for (const char *name : {"pipe.obj", "lib.obj", "tex.obj"})
        world += "Inline { url \"file://" + folder + "/" + name + "\" }\n";
    SoNode *root = readWorld(world);
    ASSERT_NE(root, nullptr);
    root->unref();
    // The world itself as a FIFO.
    EXPECT_EQ(MwRuntime::readFile((folder + "/pipe.wrl").c_str(), TRUE), nullptr);

    const std::string said = log();
    for (const char *name : {"pipe.wrl: is not a regular file", "pipe.obj: is not a regular file",
                             "pipe.png\" is not a regular file", "pipe.gif\" is not a regular file"})
        EXPECT_NE(said.find(name), std::string::npos) << name << "\n" << said;
    EXPECT_GE(boxes(("Error Reading File. \n" + folder + "/pipe.wrl: is not a regular file").c_str()), 1);
}

TEST_F(HostileUrls, NetworkUrlsMakeNoConnection)
{
    qbtest::LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string http = "http://" + listener.address() + "/", tcp = "tcp://" + listener.address();
    qbtest::HangWatch watch("reading a world that names a server");
    SoNode *root = readWorld(nodesNaming(http + "w.wrl", http + "s.js") + nodesNaming(tcp, tcp) +
                             nodesNaming(http + "movie.mpg", http) + nodesNaming(http + "tex.png", "vrmlscript:"));
    ASSERT_NE(root, nullptr);
    root->unref();
    EXPECT_FALSE(listener.called());
}

// A GIF is read by our own reader whatever its name; one it refuses (cut
// short, or claiming more pixels than it reads) is not handed on to the
// library's loaders, which would take its header's word for the size.
TEST_F(HostileUrls, GifsOurReaderRefusesAreNotHandedOn)
{
    std::string huge = "GIF89a";
    huge += std::string("\x28\x23\x28\x23\x00\x00\x00", 7);   // 9000 x 9000, no colour table
    huge += std::string("\x2C\0\0\0\0\x28\x23\x28\x23\x00\x02\x01\x44\x00\x3B", 15);
    const std::string names[] = {put("short.gif", "GIF89a from the texture folder"), put("huge.jpg", huge)};
    std::string world;
    for (const std::string &name : names)
        world += "Shape { appearance Appearance { texture ImageTexture { url \"" + name + "\" } } geometry Box { } }\n";
    SoNode *root = readWorld(world);
    ASSERT_NE(root, nullptr);
    SoSearchAction sa;
    sa.setType(MwImageTexture::getClassTypeId());
    sa.setInterest(SoSearchAction::ALL);
    sa.apply(root);
    ASSERT_EQ(sa.getPaths().getLength(), 2);
    for (int i = 0; i < 2; i++) {
        auto *tex = static_cast<MwImageTexture *>(sa.getPaths()[i]->getTail());
        SbVec2s size;
        int nc = 0;
        tex->image.getValue(size, nc);
        EXPECT_EQ(size, SbVec2s(0, 0)) << names[i];
        EXPECT_STREQ(tex->filename.getValue().getString(), "") << names[i];
        EXPECT_NE(log().find(names[i] + "\" is not a GIF image that can be read"), std::string::npos) << log();
    }
    root->unref();
}
