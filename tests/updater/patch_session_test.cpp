// The patcher's commands, status lines, file blocks and close rules, driven by calling the
// session's operations directly.
#include <gtest/gtest.h>

#include "codec/file_image.h"
#include "patch_writer.h"
#include "platform/process.h"
#include "session_fixture.h"

namespace updater {
namespace {

using testing::BlockFrame;
using testing::ReadFile;
using testing::TakeTexts;
using testing::TextFrame;
using testing::WaitForFile;
using testing::WriteFile;
namespace fs = std::filesystem;

using PatchSessionTest = testing::SessionTest;

// The texts queued for the patch server, oldest first (the queue is emptied).
std::vector<std::string> Queued(TPatchSession& s) {
  // The frames are joined into one byte run because TakeTexts splits the texts out of a stream,
  // just as a server would receive them.
  std::vector<uint8_t> bytes, frame;
  while (s.SendQueue().TakeFirst(&frame)) bytes.insert(bytes.end(), frame.begin(), frame.end());
  return TakeTexts(bytes);
}

// Hands a whole compressed file image to the session as file blocks; returns its size.
int LoadImage(TPatchSession& s, const std::vector<uint8_t>& image) {
  // The block count is the size divided by 1,024 and rounded up: 1,500 bytes would go out as block
  // 0 with 1,024 bytes and block 1 with 476. Each accepted block also queues a "DownLoad"
  // acknowledgement, so a test that looks at the queue afterwards must empty it first.
  for (size_t i = 0; i * 1024 < image.size(); ++i) {
    std::vector<uint8_t> part(
        image.begin() + static_cast<long>(i * 1024),
        image.begin() + static_cast<long>(std::min(image.size(), (i + 1) * 1024)));
    s.HandleMessage(BlockFrame(1, static_cast<uint16_t>(i), part));
  }
  // The caller passes this size on in "@MakeFile", which is how the session learns where the image
  // ends in its download buffer.
  return static_cast<int>(image.size());
}

TEST_F(PatchSessionTest, StatusLinesStartAtLabel3AndScroll) {
  MakeSession();
  // A reference to the session's own five lines, so each later check through it sees the current
  // texts.
  const auto& l = session->StatusLines();
  EXPECT_EQ(l[0], "Welcome to the Morvane.");
  EXPECT_FALSE(l[1].empty()) << "the publisher's address";
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(session->StatusText(), "Connecting...");
  EXPECT_EQ(session->ByteText(), "0 Byte");

  // Copied, because the scrolling below moves the text to another line.
  const std::string url = l[1];
  session->ExecuteCommand("first");
  EXPECT_EQ(l[2], "first");
  session->ExecuteCommand("second");
  session->ExecuteCommand("third");
  EXPECT_EQ(l[4], "third");
  session->ExecuteCommand("fourth");
  EXPECT_EQ((std::array<std::string, 5>{url, "first", "second", "third", "fourth"}), l);
  session->ExecuteCommand("fifth");
  session->ExecuteCommand("sixth");
  EXPECT_EQ((std::array<std::string, 5>{"second", "third", "fourth", "fifth", "sixth"}), l);

  // Empty texts and unknown or wrongly spelt commands show nothing.
  const auto shown = session->StatusLinesShown();
  // Command names are matched by exact case, and a text that starts with "@" but matches no
  // command is not shown as ordinary text either. "@FileSize" without its argument is also silent.
  for (const char* t : {"", "@filesize 5", "@Unknown a b", "@FileSize"}) session->ExecuteCommand(t);
  EXPECT_EQ(session->StatusLinesShown(), shown);
}

TEST_F(PatchSessionTest, FileBlocksFillTheBufferAndTheGauge) {
  MakeSession();
  session->ExecuteCommand("@FileSize 20480");
  EXPECT_EQ(session->GaugeMax(), 20480);

  session->HandleMessage(BlockFrame(7, 0, std::vector<uint8_t>(1024, 0xAA)));
  EXPECT_EQ(session->GaugeProgress(), 0) << "block 0 leaves the gauge";
  EXPECT_EQ(session->ByteText(), "0 Byte") << "block 0 leaves LbByte";
  std::vector<uint8_t> data(1024);
  // A pattern that changes from byte to byte, so data stored at a wrong offset would not compare
  // equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  session->HandleMessage(BlockFrame(7, 5, data));
  // The progress comes from the block number, 5 * 1024 = 5120, and not from the 2,048 bytes
  // received so far.
  EXPECT_EQ(session->GaugeProgress(), 5120);
  EXPECT_EQ(session->ByteText(), "5KB");
  EXPECT_EQ(session->FileBuffer()[0], 0xAA);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), session->FileBuffer().begin() + 5120));
  // The acknowledgement repeats both numbers of the block frame, and block 0 is acknowledged
  // although it leaves the gauge alone.
  EXPECT_EQ(Queued(*session), (std::vector<std::string>{"DownLoad 7 0", "DownLoad 7 5"}));

  // The last block that fits, then one beyond the download area and a short one: refused,
  // shown, not acknowledged, nothing written.
  session->HandleMessage(BlockFrame(1, 9999, std::vector<uint8_t>(1024, 0x55)));
  // Block 9999 covers offsets 10,238,976 to 10,239,999, so this is the last byte of the download
  // area.
  EXPECT_EQ(session->FileBuffer()[10239999], 0x55);
  EXPECT_EQ(Queued(*session), (std::vector<std::string>{"DownLoad 1 9999"}));
  const auto shown = session->StatusLinesShown();
  session->HandleMessage(BlockFrame(1, 10000, std::vector<uint8_t>(1024, 0x66)));
  auto short_block = BlockFrame(1, 3, {});
  // At 100 bytes the frame cannot carry a full block of 1,024 data bytes.
  short_block.resize(100);
  short_block[0] = 96;
  session->HandleMessage(short_block);
  EXPECT_EQ(session->StatusLinesShown(), shown + 2);
  // Nothing was shown before this, so the first refusal lands on index 2, the first free line.
  EXPECT_EQ(session->StatusLines()[2], "Refused file block 10000");
  EXPECT_TRUE(Queued(*session).empty());
  // Block 3 would start at 3 * 1024 = 3072; the byte there is still zero because the short block
  // was not copied even in part.
  EXPECT_EQ(session->FileBuffer()[3072], 0);

  // A negative size leaves an empty range: the progress stays 0.
  session->ExecuteCommand("@FileSize -4");
  EXPECT_EQ(session->GaugeMax(), 0);
  session->HandleMessage(BlockFrame(7, 5, data));
  // The same block moved the gauge to 5120 before; now the maximum of 0 holds it back.
  EXPECT_EQ(session->GaugeProgress(), 0);
}

TEST_F(PatchSessionTest, SetPatchCountWritesFourBytesAndIsSentOnTheNextStart) {
  // The level is stored as a signed 32-bit number, low byte first: 12 gives 0C 00 00 00 and -2
  // gives FE FF FF FF. Text that is not wholly a number in range counts as 0, so "12a" does not
  // become 12, and 2147483648, one above the largest value, is not clamped. The explicit length 4
  // keeps the zero bytes, at which a plain string literal would end.
  struct Case {
    const char* arg;
    std::string bytes;
    int32_t level;
  } cases[] = {
      {"12", std::string("\x0C\0\0\0", 4), 12},
      {"-2", std::string("\xFE\xFF\xFF\xFF", 4), -2},
      {"12a", std::string(4, '\0'), 0},
      {"2147483648", std::string(4, '\0'), 0},
      {"", std::string(4, '\0'), 0},
  };
  for (const auto& c : cases) {
    MakeSession();
    session->ExecuteCommand(std::string("@SetPatchCount ") + c.arg);
    EXPECT_EQ(session->PatchLevel(), c.level) << c.arg;
    // patch.dat outlives each session, so for "12a" the four zero bytes must have replaced the -2
    // of the case before.
    EXPECT_EQ(ReadFile(inst / "patch.dat"), c.bytes) << c.arg;
  }

  // Level 12, then a new start: "@RequestPatchCount" and the connection both say "Patch 12".
  MakeSession();
  session->ExecuteCommand("@SetPatchCount 12");
  // The new session shares only the files with the old one, so the level can reach it only through
  // patch.dat.
  MakeSession();
  session->Start();
  EXPECT_EQ(session->PatchLevel(), 12);
  session->ExecuteCommand("@RequestPatchCount");
  // The loop has not run since Start(), so no connection has opened and its own texts are not in
  // the queue; this one is the command's answer.
  EXPECT_EQ(Queued(*session), (std::vector<std::string>{"Patch 12"}));
  // A patch.dat shorter than 4 bytes gives what it has.
  WriteFile(inst / "patch.dat", "\x03");
  MakeSession();
  session->Start();
  // The single byte 03 is the low byte, and the three missing ones count as zero.
  EXPECT_EQ(session->PatchLevel(), 3);
}

TEST_F(PatchSessionTest, StartWritesTheSettingsBack) {
  // The built-in ports; the fixture gives the session closed ones in their place.
  EXPECT_EQ(TPatchSession::Options{}.default_div_port, 3000);
  EXPECT_EQ(TPatchSession::Options{}.default_patch_port, 3050);
  const std::string div = std::to_string(default_div_port),
                    patch = std::to_string(default_patch_port);
  MakeSession();
  session->Start();
  EXPECT_EQ(ReadFile(inst / "CPatch.ini"),
            "[PATCH]\r\nDIV_ADDRESS=127.0.0.1\r\nDIV_PORT=" + div +
                "\r\nPATCH_ADDRESS=127.0.0.1\r\nPATCH_PORT=" + patch + "\r\n");
  // A changed file keeps its values, and a bad number is replaced by the default.
  WriteFile(inst / "CPatch.ini", "; mine\r\n[patch]\r\ndiv_port=12a\r\nPATCH_ADDRESS=10.1.2.3\r\n");
  MakeSession();
  session->Start();
  EXPECT_EQ(session->PatchSocket().Address(), "10.1.2.3");
  EXPECT_EQ(session->DivSocket().Port(), default_div_port);
  // Section and key names match in any letter case and keep the spelling they have in the file.
  // The comment line stays, "12a" is replaced in place, and the two missing keys are added after
  // the existing ones.
  EXPECT_EQ(ReadFile(inst / "CPatch.ini"),
            "; mine\r\n[patch]\r\ndiv_port=" + div +
                "\r\nPATCH_ADDRESS=10.1.2.3\r\nDIV_ADDRESS=127.0.0.1\r\nPATCH_PORT=" + patch +
                "\r\n");
}

TEST_F(PatchSessionTest, FilesMadeFromImagesPatchedAndMoved) {
  MakeSession();
  const std::string text = "line one\r\nline two\r\n" + std::string(3000, 'x');
  const std::vector<uint8_t> contents(text.begin(), text.end());
  const int size = LoadImage(*session, codec::WriteFileImage("stored.txt", contents, 1000));

  // The two spaces leave the first argument empty, so the size is still read as the second one.
  session->ExecuteCommand("@MakeFile  " + std::to_string(size));  // empty name: the stored one
  EXPECT_EQ(ReadFile(inst / "stored.txt"), text);
  // Making a file does not use up the download buffer, so the same image serves for several
  // commands.
  session->ExecuteCommand("@MakeFile Named.TXT " + std::to_string(size));
  EXPECT_EQ(ReadFile(inst / "Named.TXT"), text);
  // An existing file in another letter case is replaced, not doubled.
  session->ExecuteCommand("@MakeFile STORED.txt " + std::to_string(size));
  std::vector<std::string> stored;
  // The directory is listed instead of asking whether a name exists, since a file system that
  // ignores case would say yes to either spelling. The original names are collected, which also
  // shows that the old spelling is kept.
  for (const auto& e : fs::directory_iterator(inst)) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "stored.txt") stored.push_back(e.path().filename().string());
  }
  EXPECT_EQ(stored, std::vector<std::string>{"stored.txt"});

  // A damaged image, and a size beyond the download area, are refused and shown.
  const auto shown = session->StatusLinesShown();
  // Only the first 50 bytes are taken as the image, so it is cut off in the middle. The next size
  // is one byte more than the area of 10,000 * 1,024 bytes.
  session->ExecuteCommand("@MakeFile broken.txt 50");
  session->ExecuteCommand("@MakeFile big.txt 10240001");
  EXPECT_EQ(session->StatusLinesShown(), shown + 2);
  EXPECT_FALSE(fs::exists(inst / "broken.txt"));
  EXPECT_FALSE(fs::exists(inst / "big.txt"));

  // A delta patch.
  const std::string next = "line zero\r\n" + text;
  WriteFile(inst / "p.qcd", "");
  {
    const auto patch = formats::DiffQcd(contents, std::vector<uint8_t>(next.begin(), next.end()));
    // The stream is a temporary, closed at the end of this statement, so the whole patch is on
    // disk before the command reads it.
    std::ofstream(inst / "p.qcd", std::ios::binary)
        .write(reinterpret_cast<const char*>(patch.data()), static_cast<long>(patch.size()));
  }
  session->ExecuteCommand("@UpdateByQCD p.qcd named.txt");
  // "named.txt" found Named.TXT, and the result went back under that existing name; the contents
  // from before the patch are left in temp.dat.
  EXPECT_EQ(ReadFile(inst / "Named.TXT"), next);
  EXPECT_EQ(ReadFile(inst / "temp.dat"), text);
  session->ExecuteCommand("@UpdateByQCD missing.qcd named.txt");
  EXPECT_EQ(session->StatusLines()[4], "Could not patch named.txt");

  // Rename, copy, move, delete, exists.
  session->ExecuteCommand("@ReNameFile stored.txt renamed.txt");
  session->ExecuteCommand("@CopyFile renamed.txt copy.txt");
  session->ExecuteCommand("@MoveFile copy.txt renamed.txt");  // the destination exists: fails
  EXPECT_TRUE(fs::exists(inst / "copy.txt"));
  session->ExecuteCommand("@MoveFile copy.txt moved.txt");
  session->ExecuteCommand("@DeleteFile renamed.txt");
  EXPECT_FALSE(fs::exists(inst / "stored.txt"));
  EXPECT_FALSE(fs::exists(inst / "renamed.txt"));
  EXPECT_FALSE(fs::exists(inst / "copy.txt"));
  // The contents have come through a rename, a copy and a move unchanged.
  EXPECT_EQ(ReadFile(inst / "moved.txt"), text);
  // Drops the block acknowledgements of LoadImage, so that only the two answers below are left to
  // compare.
  Queued(*session);
  session->ExecuteCommand("@FileExists MOVED.txt");
  session->ExecuteCommand("@FileExists gone.txt");
  // The answer repeats the name as it was asked for, not as it is spelt on disk.
  EXPECT_EQ(Queued(*session),
            (std::vector<std::string>{"FileExists MOVED.txt", "FileNotExists gone.txt"}));
}

TEST_F(PatchSessionTest, LongTextsAreNotSent) {
  MakeSession();
  // A text frame adds 7 bytes to its text, so 4,089 characters fill the largest frame of 4,096
  // bytes exactly. One character more would make 4,097, which the queue does not take.
  session->SendText(std::string(4089, 'a'));
  std::vector<uint8_t> frame;
  ASSERT_TRUE(session->SendQueue().TakeFirst(&frame));
  EXPECT_EQ(frame.size(), 4096u);
  session->SendText(std::string(4090, 'a'));
  session->SendText(std::string(5000, 'a'));
  EXPECT_EQ(session->SendQueue().FrameCount(), 0);
}

TEST_F(PatchSessionTest, WinExecStartsAProgramOfTheDirectoryWithoutAShell) {
  MakeSession();
  const fs::path marker = root / "ran.txt";
  const fs::path tool = test::MakeStandIn(inst / "tool", root / "tool-args.txt", marker);
  std::string name = tool.filename().string();
  // The name is sent in capitals to show that the program is looked up without regard to letter
  // case.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  session->ExecuteCommand("@WinExec " + name);
  // The command does not wait for the program, so the test has to wait for the file it writes.
  ASSERT_TRUE(WaitForFile(marker));
  // The program reports its working directory, which must be the installation. The path is made
  // canonical so that a link on the way to the test's root makes no difference.
  EXPECT_EQ(ReadFile(marker), fs::canonical(inst).string() + "\n");
}

TEST_F(PatchSessionTest, ClientCommandLineRules) {
  const fs::path args_file = root / "client-args.txt";
  // Start parameters replace the address from "@ServerAddress" completely. The trailing spaces in
  // the first line are part of the command line but give no further arguments: the client receives
  // just x and y.
  struct Case {
    const char* what;
    std::vector<std::string> params;
    const char* server_address;
    std::string line;
    std::string args;
  } cases[] = {
      {"parameters win over the address",
       {"x", "y"},
       "@ServerAddress 10.0.0.9",
       "Client.Exe x y " + std::string(8, ' '),
       "x|y|"},
      {"the address alone", {}, "@ServerAddress 10.0.0.9", "Client.Exe 10.0.0.9", "10.0.0.9|"},
      {"nothing", {}, "", "Client.exe", ""},
  };
  MakeClientScript(prog);
  for (const auto& c : cases) {
    // Without this, the file left by the previous case would satisfy the wait below before the new
    // client has written its own; the flag is reset for the same reason.
    fs::remove(args_file);
    ended = false;
    MakeSession(c.params);
    session->ExecuteCommand(c.server_address);
    EXPECT_EQ(session->ClientCommandLine(), c.line) << c.what;
    session->Close();
    EXPECT_TRUE(ended) << c.what;
    EXPECT_EQ(session->LaunchedProgram(), (prog / platform::ExecutableFileName("Client")).string())
        << c.what;
    ASSERT_TRUE(WaitForFile(args_file)) << c.what;
    EXPECT_EQ(ReadFile(args_file), c.args) << c.what;
    // The client's program lies in prog, yet it runs with the installation as its working
    // directory.
    EXPECT_EQ(ReadFile(root / "client-pwd.txt"), fs::canonical(inst).string() + "\n");
  }
}

TEST_F(PatchSessionTest, ClientIsFoundBesideTheUpdaterThenInTheInstallation) {
  // Looks at the real program directory, which must contain this test binary under the name
  // test_updater; the sessions of these tests search prog in its place.
  EXPECT_TRUE(fs::exists(fs::path(platform::ProgramDirectory()) /
                         platform::ExecutableFileName("test_updater")));

  // Nowhere: closing simply ends.
  MakeSession();
  session->Close();
  EXPECT_TRUE(ended);
  EXPECT_EQ(session->LaunchedProgram(), "");

  // Only in the installation directory.
  const fs::path inside = MakeClientScript(inst);
  MakeSession();
  EXPECT_EQ(session->FindClient(), inside.string());
  // Beside the updater comes first.
  const fs::path beside = MakeClientScript(prog);
  // The same session now gives another answer, so the search is made anew on each call and no
  // earlier result is kept.
  EXPECT_EQ(session->FindClient(), beside.string());
}

TEST_F(PatchSessionTest, CloseProgramDirectNeverStartsClient) {
  MakeClientScript(prog);
  MakeSession();
  session->Start();
  session->ExecuteCommand("@CloseProgramDirect");
  // No time has been advanced: this command ends the program at once, unlike "@CloseProgram".
  EXPECT_TRUE(ended);
  EXPECT_TRUE(session->NoLaunch());
  EXPECT_EQ(session->LaunchedProgram(), "");
  // That nothing starts can only be seen by waiting a while, so the wait is kept short.
  EXPECT_FALSE(WaitForFile(root / "client-args.txt", 300));
}

TEST_F(PatchSessionTest, CloseProgramClosesAfterFiveSecondsAndStartsClient) {
  MakeClientScript(prog);
  WriteIni(ClosedPort(), ClosedPort());
  MakeSession();
  session->Start();
  session->ExecuteCommand("@CloseProgram");
  // Advance moves the simulated clock, so the five seconds take no real time. 4,990 ms must not be
  // enough, and the next 10 ms reach the limit.
  loop.Advance(4990);
  EXPECT_FALSE(ended);
  loop.Advance(10);
  EXPECT_TRUE(ended);
  EXPECT_EQ(session->LaunchedProgram(), (prog / platform::ExecutableFileName("Client")).string());
  EXPECT_TRUE(WaitForFile(root / "client-args.txt"));
}

// Commands that try to reach outside the installation directory: each is refused or fails,
// shows a status line, and nothing outside changes.
TEST_F(PatchSessionTest, HostileCommandsChangeNothingOutside) {
  WriteFile(outside / "victim.txt", "outside data");
  WriteFile(inst / "keep.txt", "inside data");
  // Links leading out, where the system lets a test make them (Windows lets a plain user make
  // none); the commands below name them either way.
  std::error_code no_link;
  fs::create_directory_symlink(outside, inst / "link", no_link);
  // Kept now, because the next two calls overwrite no_link. The overloads with an error code are
  // used so that a system that refuses links does not end the test with an exception.
  const bool links = !no_link;
  fs::create_symlink(outside / "victim.txt", inst / "linkfile", no_link);
  fs::create_symlink("/bin/sh", inst / "shell", no_link);
  WriteFile(inst / "x.qcd", "");
  {
    // Built with the format's own writer, so that the refusals below come from the paths and not
    // from a malformed patch.
    const auto patch = formats::WriteQcd({{3, 0, 0, 0, 0, {'p', 'w', 'n'}}});
    std::ofstream(inst / "x.qcd", std::ios::binary)
        .write(reinterpret_cast<const char*>(patch.data()), static_cast<long>(patch.size()));
  }
  MakeSession();
  const std::string victim_abs = (outside / "victim.txt").string();
  const std::vector<uint8_t> evil = {'e', 'v', 'i', 'l'};
  // The name stored inside the image points outside too; the "@MakeFile" with an empty name below
  // would use it.
  const int evil_image = LoadImage(*session, codec::WriteFileImage("..\\outside\\evil.txt", evil));
  Queued(*session);  // the blocks' acknowledgements
  // The paths leave the installation by parent steps with either slash, as absolute or drive
  // paths, and through links to a directory or a file. They appear both as source and as
  // destination, since reading an outside file into the installation must fail as well.
  const std::string commands[] = {
      "@DeleteFile ../outside/victim.txt",
      "@DeleteFile ..\\outside\\victim.txt",
      "@DeleteFile " + victim_abs,
      "@DeleteFile C:\\victim.txt",
      "@DeleteFile link/victim.txt",
      "@CopyFile keep.txt link/victim.txt",
      "@CopyFile keep.txt ../outside/victim.txt",
      "@CopyFile linkfile stolen.txt",
      "@ReNameFile keep.txt ../moved.txt",
      "@ReNameFile link/victim.txt taken.txt",
      "@MoveFile keep.txt link/moved.txt",
      "@MakeFile link/evil.txt " + std::to_string(evil_image),
      "@MakeFile ../evil.txt " + std::to_string(evil_image),
      "@MakeFile  " + std::to_string(evil_image),
      "@UpdateByQCD x.qcd link/victim.txt",
      "@UpdateByQCD x.qcd linkfile",
      "@UpdateByQCD ../outside/victim.txt keep.txt",
      "@WinExec /bin/sh",
      "@WinExec ../x",
      "@WinExec shell",
      "@WinExec link/victim.txt",
      "@FileExists ../outside/victim.txt",
      "@SetPatchCount 5",  // not hostile: patch.dat itself is inside
  };
  for (const auto& c : commands) {
    const auto shown = session->StatusLinesShown();
    session->ExecuteCommand(c);
    // rfind with position 0 tests only the start of the text. "@SetPatchCount" is left out because
    // it succeeds, and success shows no line.
    if (c.rfind("@SetPatchCount", 0) != 0) {
      EXPECT_GT(session->StatusLinesShown(), shown) << "no status line for " << c;
    }
  }
  EXPECT_EQ(ReadFile(outside / "victim.txt"), "outside data");
  std::vector<std::string> outside_now;
  for (auto& e : fs::directory_iterator(outside))
    outside_now.push_back(e.path().filename().string());
  EXPECT_EQ(outside_now, std::vector<std::string>{"victim.txt"});
  std::vector<std::string> root_now;
  for (auto& e : fs::directory_iterator(root)) root_now.push_back(e.path().filename().string());
  // Directory order is not specified, so the names are sorted before comparing. A file made
  // through "../", such as evil.txt or moved.txt, would appear here beside the three directories.
  std::sort(root_now.begin(), root_now.end());
  EXPECT_EQ(root_now, (std::vector<std::string>{"inst", "outside", "prog"}));
  EXPECT_EQ(ReadFile(inst / "keep.txt"), "inside data");
  EXPECT_FALSE(fs::exists(inst / "stolen.txt"));
  EXPECT_FALSE(fs::exists(inst / "taken.txt"));
  if (links) {
    // The link itself must survive: a command that replaced it with a file or directory would
    // change the installation even with the target untouched.
    EXPECT_TRUE(fs::is_symlink(inst / "link"));
  }
  EXPECT_TRUE(Queued(*session).empty()) << "a refused @FileExists is not answered";
  // Shows that the session still carries out an ordinary command after all the refusals.
  EXPECT_EQ(ReadFile(inst / "patch.dat"), std::string("\x05\0\0\0", 4));
}

}  // namespace
}  // namespace updater
