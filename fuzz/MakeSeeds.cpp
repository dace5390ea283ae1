// Makes the binary seeds of the fuzz targets with the project's own writers: compressed streams,
// resource libraries, game sets, dBase tables, run-length data, comm frames, FLIC animations,
// textures saved by the texture layer, a zip made by the folder support, glyph archives. Text
// seeds (XML, INI, text tables, registry stores) are kept in fuzz/corpus/ or copied from data/.
// Usage: fuzz_seeds <output folder> <source folder>
#include "tests/Game/TestLevel.h"
#include "Engine/ilib/EscapeRle.h"
#include "Engine/ilib/commframe.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/video/VideoDecoderLink.h"
#include "fuzz/DPlay8PacketSeeds.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Multiplayer/cMessageSender.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "tests/Game/Multiplayer/RecordingPeer.h"
#include "tests/Engine/ilib/FlicWriter.h"
#include "tools/ResArchive/ResArchiveWriter.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cEditorSide.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/GameData/cArmyEventScripts.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cObjectStats.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"
#include "tools/modeltool/ModelTool.h"
#include "tools/modeltool/SkinnedModel.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/EventManager.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Map/cMapBlocker.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Armies/CompactPath.h"
#include "Game/Armies/GridPath.h"
#include "Game/Armies/PathTables.h"
#include "tests/Engine/ar3d/AnimFileWriter.h"
#include "tests/Engine/ar3d/MeshSectionBytes.h"
#include "tests/Game/Map/MapImportFiles.h"
#include "Platform/win32/LittleEndian.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

fs::path g_out;
int g_failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_seeds: %s\n", what.c_str());
  ++g_failures;
}

void write(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::path dir = g_out / target;
  fs::create_directories(dir);
  FILE* f = std::fopen((dir / name).c_str(), "wb");
  if (!f) return fail("cannot write " + (dir / name).string());
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

Bytes read(const fs::path& path) {
  Bytes out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return out;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes prefixed(std::initializer_list<unsigned char> head, const Bytes& body) {
  Bytes b(head);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes library(res_archive::Format format, const std::vector<res_archive::Item>& items) {
  Bytes out;
  std::string error;
  if (!res_archive::build(format, items, &out, &error)) fail("library: " + error);
  return out;
}

// A dBase III table image: fields one after the other, records blank-padded.
struct Field {
  const char* name;
  char type;
  int length;
  int decimals;
};
Bytes db_image(const std::vector<Field>& fields, const std::vector<std::string>& records) {
  int length = 1;
  for (const Field& f : fields) length += f.length;
  Bytes b(32, 0);
  b[0] = 0x03, b[1] = 126, b[2] = 12, b[3] = 13;
  Bytes header;
  append_le32(header, uint32_t(records.size()));
  append_le16(header, uint32_t(32 + 32 * fields.size() + 1));
  append_le16(header, uint32_t(length));
  std::memcpy(&b[4], header.data(), header.size());
  int position = 1;
  for (const Field& f : fields) {
    Bytes d(32, 0);
    std::memcpy(d.data(), f.name, std::strlen(f.name));
    d[11] = static_cast<unsigned char>(f.type);
    d[12] = static_cast<unsigned char>(position);
    d[16] = static_cast<unsigned char>(f.length);
    d[17] = static_cast<unsigned char>(f.type == 'N' ? f.decimals : f.length >> 8);
    b.insert(b.end(), d.begin(), d.end());
    position += f.length;
  }
  b.push_back(0x0D);
  for (const std::string& r : records) {
    std::string data = r.substr(0, size_t(length - 1));
    data.resize(size_t(length - 1), ' ');
    b.push_back(' ');
    b.insert(b.end(), data.begin(), data.end());
  }
  b.push_back(0x1A);
  return b;
}

void compressed_streams() {
  const char* payloads[] = {"", "Quelmarch scenario header", "0123456789abcdef0123456789abcdef0123456789abcdef"};
  int n = 0;
  for (const char* payload : payloads) {
    {
      cCompressedFile file;
      if (!file.Open("seed.cmp", 2)) return fail("cannot write a compressed stream");
      file.Write(payload, int32_t(std::strlen(payload)));
      file.Close();
    }
    Bytes stream = read("seed.cmp");
    write("fuzz_compressed_file", "stream" + std::to_string(n) + ".cmp", prefixed({uint8_t(n * 0x47)}, stream));
    ++n;
  }
  fs::remove("seed.cmp");
}

// The movie decoder's link: the reader's byte (and, for a read's answer and a request, the file's
// stream count) before a message's fields, as the decoder and the program write them.
void movie_decoder_link() {
  using namespace video_link;
  auto seed = [](const char* name, std::initializer_list<unsigned char> head, const DecoderMessage& m) {
    write("fuzz_movie_decoder_link", name, prefixed(head, Bytes(m.bytes.begin() + 4, m.bytes.end())));
  };
  DecoderMessage opened;
  opened.u32(1);
  opened.u32(2);
  put_stream_info(opened, {VIDEOSTREAM_VIDEO, true, 4, 2, 0, 0, 0, 0, 4000000});
  put_stream_info(opened, {VIDEOSTREAM_AUDIO, true, 0, 0, 2, 16, 22050, 0, 4000000});
  seed("opened.bin", {0}, opened);
  DecoderMessage done;
  done.u32(1);
  seed("done.bin", {1}, done);
  const uint8_t pixels[4 * 2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  DecoderMessage picture;
  put_read_answer(picture, 1, {1, 400000, 400000, pixels, int(sizeof(pixels)), 16});
  seed("picture.bin", {2, 2}, picture);
  DecoderMessage skipped;
  put_read_answer(skipped, 1, {1, 800000, 400000, nullptr, 0, 0});
  seed("skipped.bin", {2, 2}, skipped);
  DecoderMessage ended;
  put_read_answer(ended, 0, {});
  seed("ended.bin", {2, 2}, ended);
  seed("select.bin", {3, 2}, select_request(2, VIDEOFILE_SELECT | VIDEOFILE_BOTTOM_UP));
  seed("read.bin", {3, 2}, read_request(0, true));
  seed("seek.bin", {3, 2}, seek_request(2000000));
}

void libraries_and_tables() {
  Bytes table = db_image({{"NAME", 'C', 10, 0}, {"SCORE", 'N', 6, 2}, {"FLAG", 'L', 1, 0}},
                         {"Arden     12.50 T", "Brisk      3.00 F", "Corvo     99.99 T"});
  write("fuzz_db", "table.dbf", table);
  write("fuzz_db", "empty.dbf", db_image({{"ID", 'N', 4, 0}}, {}));

  using res_archive::Format;
  std::vector<res_archive::Item> items = {{"FIRST", text("first item")}, {"SECOND", Bytes(40, 7)}, {"TABLE", table}};
  write("fuzz_res_library", "items.resx", library(Format::Resx, items));
  write("fuzz_res_library", "items.reslx", library(Format::Reslx, items));
  Bytes sized;  // a data file of sized items for ResDb
  for (const char* item : {"alpha", "be", ""}) {
    append_le32(sized, uint32_t(std::strlen(item)));
    sized.insert(sized.end(), item, item + std::strlen(item));
  }
  write("fuzz_res_library", "items.rdb", sized);

  Bytes header = db_image({{"NAME", 'C', 8, 0}, {"DESC", 'C', 60, 0}}, {"DEMO    A small demo set"});
  Bytes units = db_image({{"NAME", 'C', 12, 0}, {"COST", 'N', 5, 0}}, {"Pikeman      120", "Archer       150"});
  write(
      "fuzz_game_set", "DEMO.SET",
      library(Format::Resx, {{"HEADER", header}, {"UNITS", units}, {"RELEASE", db_image({{"V", 'N', 2, 0}}, {"1"})}}));

  // A glyph archive block: 6 bytes, first and last code, 7-byte records, the bitmap area.
  Bytes block(6, 0);
  append_le16(block, 0x0141);
  append_le16(block, 0x0142);
  Bytes bitmaps;
  for (int code = 0; code < 2; ++code) {
    block.push_back(static_cast<unsigned char>(-7));
    block.push_back(6);
    block.push_back(8);
    append_le32(block, uint32_t(bitmaps.size()));
    append_le16(bitmaps, 6);
    append_le16(bitmaps, 8);
    for (int i = 0; i < 6; ++i) bitmaps.push_back(static_cast<unsigned char>(0xA5 ^ i));
  }
  block.insert(block.end(), bitmaps.begin(), bitmaps.end());
  write("fuzz_font", "archive.res", prefixed({0}, library(Format::Resx, {{"01", block}})));
}

void codecs_and_frames() {
  for (auto& s : dplay8_packet_seeds()) write("fuzz_dplay8_packet", s.first, Bytes(s.second.begin(), s.second.end()));
  EscapeRle codec;
  Bytes plain = text("aaaaaaaaaabcdddddddddddddddddddddde\xff\xff\xff");
  for (uint8_t escape : {uint8_t(0xFF), uint8_t('a')}) {
    int need = codec.encoded_size(plain.data(), int(plain.size()), escape);
    Bytes encoded(static_cast<size_t>(need));
    codec.encode(plain.data(), int(plain.size()), encoded.data(), need, escape);
    write("fuzz_escape_rle", "rle" + std::to_string(escape) + ".bin", prefixed({escape, 1}, encoded));
  }

  if (!comm_lzo_init()) return fail("LZO does not start");
  for (int mode : {COMM_MODE_CHECKED, COMM_MODE_COMPRESSED}) {
    Bytes stream = {static_cast<unsigned char>(mode == COMM_MODE_COMPRESSED ? 1 : 0)};
    for (const char* payload : {"hello", "a message of the game, a message of the game, a message of the game", ""}) {
      Bytes frame(static_cast<size_t>(comm_frame_bound(mode, int(std::strlen(payload)))));
      int length = comm_frame(mode, payload, int(std::strlen(payload)), frame.data());
      if (length < 0) return fail("comm_frame refused a seed");
      stream.insert(stream.end(), frame.begin(), frame.begin() + length);
    }
    write("fuzz_comm_frame", "mode" + std::to_string(mode) + ".bin", stream);
  }
}

void flics() {
  using namespace flic;
  Bytes palette;  // COLOR_64: one packet, skip 0, count 0 meaning 256
  palette.push_back(1), palette.push_back(0);
  palette.push_back(0), palette.push_back(0);
  for (int i = 0; i < 256; ++i) {
    palette.push_back(uint8_t(i & 63)), palette.push_back(uint8_t((i * 3) & 63)),
        palette.push_back(uint8_t((i * 7) & 63));
  }
  Bytes color256 = palette;
  const int w = 8, h = 4;
  Bytes pixels(w * h);
  for (int i = 0; i < w * h; ++i) pixels[size_t(i)] = uint8_t(i / 3);
  Bytes delta;  // DELTA_FLC: one line, one packet: skip 2, copy two pixels
  append_le16(delta, 1);
  append_le16(delta, 1);
  delta.push_back(2), delta.push_back(2), delta.push_back(9), delta.push_back(9);
  Bytes fli_delta;  // DELTA_FLI: skip 1 line, 1 line of one packet
  append_le16(fli_delta, 1);
  append_le16(fli_delta, 1);
  fli_delta.push_back(1), fli_delta.push_back(3), fli_delta.push_back(1), fli_delta.push_back(4);
  write("fuzz_flic", "runs.flc",
        image(w, h, 3,
              {frame({chunk(COLOR_64, palette), chunk(BYTE_RUN, byte_run(pixels, w, h))}),
               frame({chunk(DELTA_FLC, delta)}), frame({chunk(BLACK, {})}), frame({chunk(FLI_COPY, pixels)})}));
  write("fuzz_flic", "fli.flc",
        image(w, h, 2,
              {chunk(PREFIX, {}), frame({chunk(COLOR_256, color256), chunk(FLI_COPY, pixels)}),
               frame({chunk(DELTA_FLI, fli_delta)})}));
}

// Tiny PNG of 2x2 RGBA pixels.
Bytes png() {
  auto chunk = [](Bytes& out, const char* type, const Bytes& data) {
    Bytes b;
    b.push_back(uint8_t(data.size() >> 24)), b.push_back(uint8_t(data.size() >> 16));
    b.push_back(uint8_t(data.size() >> 8)), b.push_back(uint8_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uLong crc = crc32(0, body.data(), uInt(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    b.push_back(uint8_t(crc >> 24)), b.push_back(uint8_t(crc >> 16)), b.push_back(uint8_t(crc >> 8)),
        b.push_back(uint8_t(crc));
    out.insert(out.end(), b.begin(), b.end());
  };
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr = {0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0};
  chunk(out, "IHDR", ihdr);
  Bytes raw = {0, 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 255, 255, 255, 255, 255, 0};
  uLongf packed_size = compressBound(uLong(raw.size()));
  Bytes packed(packed_size);
  compress(packed.data(), &packed_size, raw.data(), uLong(raw.size()));
  packed.resize(packed_size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

Bytes tga(uint8_t type, uint8_t bits) {
  Bytes b(18, 0);
  b[2] = type;
  b[12] = 3, b[14] = 2, b[16] = bits, b[17] = bits == 32 ? 8 : 0;
  const int bytes = bits / 8, count = 6;
  if (type == 10 || type == 11) {
    b.push_back(0x82);  // a run of three
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(0x40 + i));
    b.push_back(0x02);  // three literals
    for (int i = 0; i < 3 * bytes; ++i) b.push_back(uint8_t(i * 17));
  } else {
    for (int i = 0; i < count * bytes; ++i) b.push_back(uint8_t(i * 11));
  }
  return b;
}

void images() {
  write("fuzz_image", "tiny.png", png());
  write("fuzz_image", "rgb24.tga", tga(2, 24));
  write("fuzz_image", "argb32.tga", tga(2, 32));
  write("fuzz_image", "rle16.tga", tga(10, 16));
  write("fuzz_image", "grey_rle.tga", tga(11, 8));

  if (!d3d9_set_backend("null")) return fail("no null device");
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp;
  std::memset(&pp, 0, sizeof pp);
  pp.BackBufferWidth = 64, pp.BackBufferHeight = 64, pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1, pp.SwapEffect = D3DSWAPEFFECT_COPY, pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  if (!d3d ||
      d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK) {
    return fail("no null device");
  }
  struct Kind {
    const char* name;
    D3DFORMAT format;
    UINT levels;
    D3DXIMAGE_FILEFORMAT file;
  };
  const Kind kinds[] = {
      {"argb.dds", D3DFMT_A8R8G8B8, 3, D3DXIFF_DDS},       {"dxt1.dds", D3DFMT_DXT1, 1, D3DXIFF_DDS},
      {"dxt5.dds", D3DFMT_DXT5, 2, D3DXIFF_DDS},           {"r5g6b5.dds", D3DFMT_R5G6B5, 1, D3DXIFF_DDS},
      {"float.dds", D3DFMT_A32B32G32R32F, 1, D3DXIFF_DDS}, {"half.dds", D3DFMT_A16B16G16R16F, 1, D3DXIFF_DDS},
      {"rgb.bmp", D3DFMT_X8R8G8B8, 1, D3DXIFF_BMP},        {"argb.bmp", D3DFMT_A8R8G8B8, 1, D3DXIFF_BMP}};
  for (const Kind& kind : kinds) {
    IDirect3DTexture9* texture = nullptr;
    if (device->CreateTexture(8, 8, kind.levels, 0, kind.format, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK) {
      fail(std::string("no texture for ") + kind.name);
      continue;
    }
    for (UINT level = 0; level < kind.levels; ++level) {
      D3DLOCKED_RECT locked;
      if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK) continue;
      UINT side = 8 >> level;
      for (UINT row = 0; row < side; ++row) {
        auto* bytes = static_cast<unsigned char*>(locked.pBits) + size_t(row) * size_t(locked.Pitch);
        for (INT i = 0; i < locked.Pitch && i < 64; ++i) bytes[i] = uint8_t(row * 29 + i * 7);
        if (kind.format == D3DFMT_DXT1 || kind.format == D3DFMT_DXT5) break;
      }
      texture->UnlockRect(level);
    }
    std::string path = (fs::current_path() / kind.name).string();
    if (D3DXSaveTextureToFileA(path.c_str(), kind.file, texture, nullptr) == D3D_OK) {
      write("fuzz_image", kind.name, read(path));
    } else {
      fail(std::string("cannot save ") + kind.name);
    }
    fs::remove(path);
    texture->Release();
  }
  device->Release();
  d3d->Release();
}

void zips(const fs::path& work) {
  fs::path folder = work / "zipme";
  fs::create_directories(folder / "Maps");
  FILE* f = std::fopen((folder / "Scenario.xml").c_str(), "wb");
  if (f) std::fputs("<Scenario name=\"demo\"/>\n", f), std::fclose(f);
  f = std::fopen((folder / "Maps" / "height.raw").c_str(), "wb");
  if (f) std::fputs("0123456789012345678901234567890123456789", f), std::fclose(f);
  std::string zip = (work / "seed.zip").string();
  if (!cDirectorySupport::GetInstance()->ZipFolder(folder.string().c_str(), zip.c_str())) {
    fail("cannot zip a folder");
  } else {
    write("fuzz_zip", "scenario.zip", read(zip));
  }
  cDirectorySupport::DestroyInstance();
  fs::remove_all(folder);
  fs::remove(zip);
}

// Text seeds that already exist as our game data, the scripts among them.
void from_data(const fs::path& source) {
  struct Copy {
    const char* target;
    const char* folder;
  };
  const Copy copies[] = {{"fuzz_xml", "data/Assets"},
                         {"fuzz_xml", "data/Video"},
                         {"fuzz_screen", "data/Assets/Screens"},
                         {"fuzz_text_library", "data/English"},
                         {"fuzz_lua_script", "data/Assets/Scripts/global"},
                         {"fuzz_lua_script", "data/Scenarios/TwinFords"},
                         {"fuzz_level_script", "data/Scenarios/TwinFords"}};
  for (const Copy& copy : copies) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / copy.folder, error)) {
      if (!entry.is_regular_file() || entry.file_size() > 8192) continue;
      write(copy.target, entry.path().filename().string(), read(entry.path()));
    }
  }
}

// Cell records of a map section as the map writes them: a version byte of the target's own
// (0: version 91, 1: version 21), then cells with one, three and eight layers, blocked or not.
void map_cells() {
  for (int32_t version : {91, 21}) {
    cMemoryFile file;
    file.Open("cells", kFileReadWrite);
    for (int i = 0; i < 6; ++i) {
      cMapGrid cell;
      cell.m_height = static_cast<int16_t>(150 + 60 * i);
      cell.m_terrain.m_baseTerrain = static_cast<int16_t>(15 + i);
      cell.m_terrain.m_blendClass = i == 5 ? 255 : static_cast<uint8_t>(i + 1);
      for (int layer = 0; layer < (i < 2 ? 1 : (i < 4 ? 3 : 8)); ++layer)
        cell.m_terrain.AddLayer(static_cast<int16_t>(15 + layer), static_cast<uint8_t>(255 - 30 * layer));
      cell.m_flags = (i & 1) ? cMapGrid::FLAG_BLOCKED : 0;
      cell.Save(file, ScenarioAt(version));
    }
    Bytes bytes(static_cast<size_t>(file.GetSize()));
    file.Seek(0, 0);
    file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    write("fuzz_map_cells", version == 91 ? "cells_v91.bin" : "cells_v21.bin",
          prefixed({static_cast<unsigned char>(version == 91 ? 0 : 1)}, bytes));
  }
}

// The texture stage programs and texture animations: each demo source as it is, and all of them
// packed into one archive, as the game reads them.
void texture_archives(const fs::path& source) {
  const struct {
    const char* target;
    const char* folder;
  } sets[] = {{"fuzz_texture_effect", "data/RESOURCE/texteff"}, {"fuzz_texel_animation", "data/RESOURCE/textran"}};
  for (const auto& set : sets) {
    std::vector<res_archive::Item> items;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / set.folder, error)) {
      if (!entry.is_regular_file()) continue;
      const Bytes bytes = read(entry.path());
      write(set.target, entry.path().filename().string(), bytes);
      items.push_back({entry.path().stem().string(), bytes});
    }
    Bytes archive;
    std::string why;
    if (!res_archive::build(res_archive::Format::Reslx, items, &archive, &why)) return fail(why);
    write(set.target, "archive.res", archive);
  }
  // A palette file with its 8-byte header, and one that ends early.
  Bytes palette = text("PALETTE!");
  for (int i = 0; i < 768; ++i) palette.push_back(static_cast<unsigned char>(i * 5));
  write("fuzz_palette", "PAL_STD.RES", palette);
  write("fuzz_palette", "short.res", Bytes(palette.begin(), palette.begin() + 300));
}

// Received messages as the session manager reads them, each behind the byte that picks its
// sender (0 this machine, the host; 1 a stranger): bundles made by the message sender, and the
// session messages.
void net_frames() {
  RecordingPeer peer;
  cMessageSender sender;
  sender.Bind(&peer, 0);
  sender.SetGameStarted(true);
  for (int i = 0; i < 3; ++i) {
    Bytes m;
    append_le16(m, 300 + i);
    for (int k = 0; k <= i * 5; ++k) m.push_back(static_cast<unsigned char>(k));
    sender.Add(7, static_cast<uint16_t>(m.size()), m.data(), DPNSEND_NOLOOPBACK);
  }
  Bytes refusal;
  append_le16(refusal, 3);
  sender.Add(7, static_cast<uint16_t>(refusal.size()), refusal.data(), DPNSEND_NOLOOPBACK);
  sender.Flush();
  if (peer.sent.size() != 1) fail("the message sender made no bundle");
  for (const auto& s : peer.sent) {
    for (unsigned char who : {0, 1}) {
      Bytes seed{who};
      seed.insert(seed.end(), s.bytes.begin(), s.bytes.end());
      write("fuzz_net_frame", who == 0 ? "bundle_from_host" : "bundle_from_stranger", seed);
    }
  }
  Bytes table{0};
  append_le16(table, 5);
  append_le32(table, 1);
  for (int i = 1; i < 8; ++i) append_le32(table, 0);
  append_le16(table, 1);
  write("fuzz_net_frame", "player_table", table);
  Bytes hello{0};
  append_le16(hello, 12);
  append_le32(hello, 1);
  append_le32(hello, 1);
  for (const char* text : {"Ann", "0.90", "0.90"}) {
    Bytes field(32, 0);
    std::memcpy(field.data(), text, std::strlen(text));
    hello.insert(hello.end(), field.begin(), field.end());
  }
  write("fuzz_net_frame", "hello", hello);
  Bytes request{0};
  append_le16(request, 10);
  append_le32(request, 1);
  write("fuzz_net_frame", "table_request", request);
}

// The scenario model's records, each behind its reader's byte and the version's byte.
template <class Record>
Bytes stored(Record& r, const StoredContext& at) {
  cMemoryFile file;
  file.Open("seed", kFileWrite);
  r.Save(file, at);
  Bytes out(static_cast<size_t>(file.GetSize()));
  file.Seek(0, 0);
  if (!out.empty()) file.Read(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

void scenario_model() {
  for (int32_t version : {91, 60}) {
    const unsigned char v = static_cast<unsigned char>(version);
    const std::string tag = std::to_string(version);
    {
      cGameScenarioData game;
      game.SetDefaults();
      game.DeleteSide(5);
      game.GetGameSide(1)->m_spells = {3};
      cMemoryFile file;
      file.Open("seed", kFileWrite);
      game.Save(&file, ScenarioAt(version));
      Bytes out(static_cast<size_t>(file.GetSize()));
      file.Seek(0, 0);
      file.Read(out.data(), static_cast<int32_t>(out.size()));
      write("fuzz_scenario_model", "game" + tag + ".bin", prefixed({0, v}, out));
    }
    cEditorSide editorSide(1);
    editorSide.Init();
    editorSide.m_name.Assign("Editor side");
    write("fuzz_scenario_model", "editorside" + tag + ".bin",
          prefixed({1, v}, stored(editorSide, ScenarioAt(version))));
    cGameSide gameSide(2, 1);
    gameSide.m_name.Assign("Game side");
    write("fuzz_scenario_model", "gameside" + tag + ".bin", prefixed({2, v}, stored(gameSide, ScenarioAt(version))));
    write("fuzz_scenario_model", "savedside" + tag + ".bin",
          prefixed({0x82, v}, stored(gameSide, SavedGameAt(version))));
    cLairOptions lair;
    cCityOptions city;
    city.m_eventScripts.m_slots[cBuildingEventScripts::ON_CAPTURE].SetFunction("OnCityTaken");
    cVillageOptions village;
    cPortalOptions portal;
    cSiteOptions site;
    cDemonStoneOptions stone;
    cStrategicPointOptions point;
    write("fuzz_scenario_model", "lair" + tag + ".bin", prefixed({3, v}, stored(lair, ScenarioAt(version))));
    write("fuzz_scenario_model", "city" + tag + ".bin", prefixed({4, v}, stored(city, ScenarioAt(version))));
    write("fuzz_scenario_model", "village" + tag + ".bin", prefixed({5, v}, stored(village, ScenarioAt(version))));
    write("fuzz_scenario_model", "portal" + tag + ".bin", prefixed({6, v}, stored(portal, ScenarioAt(version))));
    write("fuzz_scenario_model", "site" + tag + ".bin", prefixed({7, v}, stored(site, ScenarioAt(version))));
    write("fuzz_scenario_model", "stone" + tag + ".bin", prefixed({8, v}, stored(stone, ScenarioAt(version))));
    write("fuzz_scenario_model", "point" + tag + ".bin", prefixed({9, v}, stored(point, ScenarioAt(version))));
  }
  cGameSide side(2, 1);
  uint8_t message[cGameSide::kDiplomaticSettingsSize];
  side.WriteDiplomaticSettings(message);
  write("fuzz_scenario_model", "diplomatic.bin", prefixed({10, 91}, Bytes(message, message + sizeof message)));
  cScenarioLoader::DestroyInstance();
}

// A block's Save, whether it takes the file's context and gives the stored status or takes the
// version and gives whether it succeeded.
template <class Block>
auto save_block(const Block& b, cFile& s, int32_t v) -> decltype(b.Save(s, ScenarioAt(v)), bool()) {
  return b.Save(s, ScenarioAt(v)) == kStoredOk;
}
template <class Block>
auto save_block(const Block& b, cFile& s, int32_t v) -> decltype(b.Save(s, v), bool()) {
  return b.Save(s, v);
}

// The game data's stored blocks as our writers make them: a kind byte, a version byte, the block.
template <class Block>
Bytes game_data_block(unsigned char kind, unsigned char version, const Block& block) {
  cMemoryFile stream;
  stream.Open("seed", kFileWrite);
  if (!save_block(block, stream, version)) fail("game data block not written");
  Bytes out = {kind, version};
  const int32_t size = stream.GetSize();
  stream.Seek(0, 0);
  out.resize(2 + static_cast<size_t>(size));
  if (size > 0) stream.Read(out.data() + 2, size);
  return out;
}

void game_data_blocks() {
  cObjectStats stats;
  stats.m_maxLife[0] = stats.m_maxLife[1] = stats.m_maxLife[2] = 120;
  stats.m_flags = 0x10000001;
  stats.m_level = 2;
  stats.m_life = 99.5f;
  write("fuzz_game_data_blocks", "stats91", game_data_block(0, 91, stats));
  cBuildingEventScripts building;
  building.m_slots[cBuildingEventScripts::ON_CREATE].SetFunction("OnTownFounded");
  building.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction("OnTownRazed");
  write("fuzz_game_data_blocks", "building91", game_data_block(1, 91, building));
  write("fuzz_game_data_blocks", "building1", game_data_block(1, 1, building));
  cArmyEventScripts army;
  army.m_slots[cArmyEventScripts::ON_DESTROY].SetFunction("OnHeroFallen");
  write("fuzz_game_data_blocks", "army91", game_data_block(2, 91, army));
}

// The availability block: the version byte, then what the registry saves.
void availability_block() {
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  registry->SetAllProductionAvailability(1, 0);
  registry->SetKindProductionAvailability(2, 0, 0);
  registry->SetTypeProductionAvailability(2, 0, "fen_spearman", 1);
  registry->m_upgradeRuleAvailability.push_back(cUpgradeRuleAvailability{-1, 2021, 0});
  cMemoryFile stream;
  stream.Open("seed", kFileWrite);
  if (registry->SaveAvailability(stream, SavedGameAt(91)) != kStoredOk) fail("availability block not written");
  const int32_t size = stream.GetSize();
  stream.Seek(0, 0);
  Bytes block(static_cast<size_t>(size));
  if (size > 0) stream.Read(block.data(), size);
  for (unsigned char version : {54, 86, 91}) {
    Bytes out = {version};
    out.insert(out.end(), block.begin(), block.end());
    write("fuzz_availability", "block" + std::to_string(version), out);
  }
  cActiveObjectManager::DestroyInstance();
}

void plane_materials() {
  PlaneMaterial m;
  m.init();
  m.specular = 0xFF808080u;
  m.power = 8.0f;
  m.render_mode = 0x10065;
  m.render_layer = 2;
  m.glow_pass = 1;
  uint8_t record[PLANE_MATERIAL_RECORD_SIZE];
  m.write_record(record);
  write("fuzz_plane_material", "translucent", Bytes(record, record + sizeof record));
}

// Mesh sections from the model tool (version 501 with levels and tags) and from the engine's
// version-50 writer; a chunk file from the chunk writer.
void mesh_sections() {
  modeltool::Mesh mesh = modeltool::build(modeltool::Kind::Chest, 1, 3);
  mesh.levels.push_back(modeltool::build(modeltool::Kind::Chest, 2, 3).materials);
  mesh.extensions.push_back({7, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}});
  mesh.extensions.push_back({2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}});
  std::vector<uint8_t> bytes;
  if (!modeltool::write_section_501(mesh, &bytes, nullptr)) return fail("the chest section");
  write("fuzz_mesh_section", "chest_501", Bytes(bytes.begin(), bytes.end()));

  // A plane read from that section, written back as version 50 and as chunks.
  Plane p;
  p.init(1, 0);
  FileMem in;
  in.open_memory(bytes.data(), static_cast<int>(bytes.size()));
  if (!p.read_mesh(&in, 0)) return fail("reading the chest section");
  for (const char* kind : {"v50", "chunks"}) {
    File out;
    if (!out.create(kind, 0)) return fail("cannot create a mesh seed");
    const int ok = std::string(kind) == "v50" ? p.write_mesh(&out) : p.write_chunks(&out);
    out.close();
    if (!ok) return fail("writing a mesh seed");
    write(std::string(kind) == "v50" ? "fuzz_mesh_section" : "fuzz_plane_chunks", std::string("chest_") + kind,
          read(kind));
  }
  p.destroy();
}

// Bone files and animation sets from the tests' writer: a small skeleton and a set with every
// block.
void anim_files() {
  write(
      "fuzz_bone_tree", "skeleton",
      anim_writer::bone_file({{0, "Bip01 Pelvis", {1, 2}}, {1, "Bip01 head", {}}, {2, "Tail", {3}}, {4, "Spear", {}}}));
  anim_writer::AnimSet s;
  const D3DMATRIX id = anim_writer::identity();
  D3DMATRIX moved = id;
  moved._41 = 5;
  s.actions = {{"walk", 0, 0, 1000}, {"Attack", 0, 1000, 1500}, {"idle", 0, 1500, 2500}};
  s.tracks = {{{0, id}, {500, moved}, {1000, id}}, {{0, moved}, {750, id}}, {}};
  s.materials = {{{{0, 1, 0.5f, 0.25f}}, {{0, 1}, {100, 0}}}};
  s.markers = {{100, -1, "dust", 3}, {1200, 1, "sparks", 0}};
  s.masks = {{}, {3, 0, 0, 0x80}, {1, 2, 3, 4, 5}};
  s.blocks = {1, 2, 7, 0};
  write("fuzz_anim_set", "three_actions", anim_writer::anim_set(s));

  // The model tool's figure: its skeleton, its walk and a coarse skinned section (the first
  // byte picks the skinned reader without hardware skinning).
  const std::vector<uint8_t> skeleton = modeltool::write_bone_tree(modeltool::figure_skeleton());
  write("fuzz_bone_tree", "figure", Bytes(skeleton.begin(), skeleton.end()));
  modeltool::AnimSetOut walk = modeltool::animate_figure(modeltool::Figure::Soldier);
  walk.actions.resize(1);
  for (auto& track : walk.tracks) track.resize(3);
  std::vector<uint8_t> bytes;
  if (!modeltool::write_anim_set(walk, &bytes, nullptr)) return fail("the figure's set");
  write("fuzz_anim_set", "figure", Bytes(bytes.begin(), bytes.end()));
  // The conversion tool's entry pairs: the figure's set with its skeleton, and without one.
  Bytes pair;
  append_le16(pair, static_cast<uint32_t>(bytes.size()));
  pair.insert(pair.end(), bytes.begin(), bytes.end());
  write("fuzz_anim_conv", "figure_alone", pair);
  pair.insert(pair.end(), skeleton.begin(), skeleton.end());
  write("fuzz_anim_conv", "figure_with_bones", pair);
  // Its first two limbs only, to stay within the target's input length.
  modeltool::SkinnedMesh figure = modeltool::build_figure(modeltool::Figure::Archer, {1, 0, 0}, 1, "archer-C0");
  figure.materials.erase(figure.materials.begin());
  figure.materials.resize(1);
  figure.materials[0].vertices.resize(40);
  figure.materials[0].triangles.resize(60);
  if (!modeltool::write_skinned_section(figure, 500, &bytes, nullptr)) return fail("the figure's section");
  Bytes seed{0};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  write("fuzz_skinned_mesh", "figure_500", seed);
}

}  // namespace

// The game's message payloads as our own writers make them: for the dispatcher (even first byte)
// a whole message, for the readers (odd) the payload alone.
template <class R>
void net_message(const char* name, int16_t id, const R& record) {
  static unsigned char payload[cMultiplayerManager::MAX_LONG_PAYLOAD];
  uint16_t n = EncodeNet(record, payload);
  Bytes whole{0};
  append_le16(whole, static_cast<uint16_t>(id));
  whole.insert(whole.end(), payload, payload + n);
  write("fuzz_net_messages", std::string("message_") + name, whole);
  Bytes alone{1};
  alone.insert(alone.end(), payload, payload + n);
  write("fuzz_net_messages", std::string("payload_") + name, alone);
}

void net_messages() {
  cMapChunk last;
  last.count = 3;
  last.index = 2;
  last.length = 17;
  net_message("chunk_last", 222, last);
  cMapChunk first;
  first.count = 3;
  first.length = 2000;
  net_message("chunk_first", 222, first);
  cPathMessage path;
  path.army = 12;
  path.count = 3;
  path.entries[0] = 0x0301;
  net_message("path", 300, path);
  cGameDataListsMessage lists;
  lists.civCount = 2;
  lists.realmCount = 1;
  SetNetText(lists.entries[0].text, "Elves");
  net_message("lists", 207, lists);
  // The longest lists: 100 civilisations and 100 realms.
  lists.civCount = cGameDataListsMessage::MAX_CIVS;
  lists.realmCount = cGameDataListsMessage::MAX_REALMS;
  net_message("lists_full", 207, lists);
  cSideChangeMessage side;
  side.side.SetName("Ann");
  net_message("side_change", 203, side);
  cMapSeedMessage seed;
  seed.seed = 4711;
  net_message("seed", 224, seed);
  cMapAckMessage ack;
  ack.playerId = 1;
  ack.index = 0;
  net_message("ack", 223, ack);
  cDiplomacyNoticeMessage notice;
  SetNetText(notice.heading, "[HEAD]");
  net_message("notice", 365, notice);
  cCreateBuildingMessage building;
  building.time = 187512;
  net_message("create_building", 311, building);
}

// The side selection's records as its own writers make them, behind the byte that picks the
// reader: 0 row change, 1 lobby state, 2 lists, 3 saved block (version 68), 4 rule block.
void lobby_records() {
  SideSelectionState state;
  for (int i = 0; i < 8; ++i) {
    state.rows[i].side = static_cast<int16_t>(i);
    state.order[i] = static_cast<int16_t>(i);
  }
  state.rows[1].controller = SideRow::kHuman;
  state.rows[1].playerIndex = 0;
  SetSideRowName(&state.rows[1], "Ann");
  ClearGameSetup(&state.setup);
  std::strcpy(state.setup.folderName, "MistyVale");
  state.listedRows = 8;
  Bytes change{0};
  change.resize(1 + kRowChangeSize);
  WriteRowChange(state.rows[1], 1, change.data() + 1);
  write("fuzz_lobby_records", "row_change", change);
  Bytes lobby{1};
  lobby.resize(1 + kLobbyStateSize);
  WriteLobbyState(state, lobby.data() + 1);
  write("fuzz_lobby_records", "lobby_state", lobby);
  CivRealmLists lists;
  lists.civs.resize(3);
  lists.realms.resize(2);
  std::strcpy(lists.civs[0].tag, "[CIV_FENWARDENS]");
  Bytes civs{2};
  civs.resize(1 + size_t(lists.Size()));
  WriteCivRealmLists(lists, civs.data() + 1);
  write("fuzz_lobby_records", "lists", civs);
  lists.civs.resize(CivRealmLists::kMaxCivs);
  lists.realms.resize(CivRealmLists::kMaxRealms);
  Bytes full{2};
  full.resize(1 + size_t(lists.Size()));
  WriteCivRealmLists(lists, full.data() + 1);
  write("fuzz_lobby_records", "lists_full", full);
  Bytes block{3 + 5 * 8};
  block.resize(1 + kSideBlockSize);
  WriteSideBlock(state, block.data() + 1);
  write("fuzz_lobby_records", "side_block_68", block);
  Bytes rules{4};
  rules.resize(1 + MapRules::kSize);
  WriteMapRules(MapRules(), rules.data() + 1);
  write("fuzz_lobby_records", "rules", rules);
}

// A seed of a saved-game record: the version as its first byte, then what `save` writes at it.
template <class Save>
Bytes VersionAndRecord(int version, const char* what, Save save) {
  cMemoryFile stream;
  stream.Open("seed", kFileWrite);
  if (save(stream) != kStoredOk) fail(std::string(what) + " not written");
  const int32_t size = stream.GetSize();
  Bytes out(1 + static_cast<size_t>(size));
  out[0] = static_cast<unsigned char>(version);
  stream.Seek(0, 0);
  stream.Read(out.data() + 1, size);
  return out;
}

// The instance section as the table writes it: one object of every saved kind, at 91 and with
// the layouts of older versions; and an empty feature section.
void instance_sections() {
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int32_t kind : {BK_LAIR, BK_CITY, BK_VILLAGE, BK_PORTAL, BK_SITE, BK_DEMONSTONE, BK_STRATEGIC_POINT})
    table->CreateBlankBuilding(kind, 10 + kind)->m_side = static_cast<int16_t>(kind);
  table->CreateBlankChest(30);
  // Named objects, so the name's length and characters are in the seeds.
  table->GetObject(10 + BK_LAIR)->m_name = "Lair of the seed";
  table->GetObject(30)->m_name = "A chest whose name is longer than any kept";
  // Building records with their lists and the capture record filled.
  cBuildingInstance* village = dynamic_cast<cBuildingInstance*>(table->GetObject(10 + BK_VILLAGE));
  village->m_campRecord.reset(new CampRecord());
  village->m_campRecord->countdown[2] = 5000;
  village->AddRallyPoint(GridPos(4, 5));
  village->AddRallyPoint(GridPos(6, 7));
  village->m_spawnHold = 2;
  village->m_garrisonBonus = 3;
  LocalTech tech;
  tech.techId = 7;
  village->m_localTechs.push_back(tech);
  dynamic_cast<cBuildingInstance*>(table->GetObject(10 + BK_SITE))->m_parent = 10 + BK_CITY;
  // The city's values and the stone's drainers, so their blocks carry more than zeros.
  if (auto* city = dynamic_cast<cCityInstance*>(table->GetObject(10 + BK_CITY))) {
    city->m_city.population = 12.5f;
    for (int32_t& cost : city->m_city.ambassadorCost) cost = 20;
  }
  if (auto* stone = dynamic_cast<cDemonStoneInstance*>(table->GetObject(10 + BK_DEMONSTONE))) {
    stone->m_drainLeft = 40000;
    stone->m_drainers = {10 + BK_LAIR, 30};
    stone->m_charge = 45;
  }
  dynamic_cast<cChestInstance*>(table->GetObject(30))->m_opener = 10 + BK_LAIR;
  // The village's, portal's and site's own blocks with values of their own.
  if (auto* v = dynamic_cast<cVillageInstance*>(table->GetObject(10 + BK_VILLAGE))) {
    v->m_village.population = 6.5f;
    v->m_village.maxPopulation[0] = 12;
    for (int32_t& cost : v->m_village.ambassadorCost) cost = 30;
  }
  if (auto* portal = dynamic_cast<cPortalInstance*>(table->GetObject(10 + BK_PORTAL)))
    portal->m_pendingBuildingId = 10 + BK_LAIR;
  if (auto* site = dynamic_cast<cSiteInstance*>(table->GetObject(10 + BK_SITE))) {
    site->m_site.demonIncome = 3.5f;
    site->m_site.demonOwned = 1;
  }
  for (int v : {38, 49, 66, 72, 73, 80, 88, 91})
    write("fuzz_instance_section", "section" + std::to_string(v) + ".bin",
          VersionAndRecord(v, "instance section", [&](cFile& f) { return table->Save(f, SavedGameAt(v)); }));
  cActiveObjectInstanceManager::DestroyInstance();
  write("fuzz_instance_section", "features_empty.bin", Bytes{0x80 | 91, 0, 0, 0, 0});
}

// The events' block: a timed call with its arguments, an empty slot and a zone's trigger, at
// today's version; the statistics' block at today's version and an older one.
void event_and_statistics_blocks() {
  // The first byte is the version the fuzz target reads the block as.
  auto seed = [&](const char* target, const char* name, int32_t version, auto save, int32_t readAs) {
    cMemoryFile stream;
    stream.Open("seed", kFileWrite);
    if (save(stream, SavedGameAt(version)) != kStoredOk) fail("block not written");
    const int32_t size = stream.GetSize();
    Bytes out(1 + static_cast<size_t>(size));
    out[0] = static_cast<unsigned char>(readAs);
    stream.Seek(0, 0);
    stream.Read(out.data() + 1, size);
    write(target, name, out);
  };
  EventManager* events = EventManager::GetInstance();
  ScriptCall call("OnTimer", 0);
  call.SetArg(0, ScriptValue(12));
  call.SetArg(1, ScriptValue("NorthFord"));
  events->ScheduleCall(call, 5000);
  events->ScheduleCall(call, 6000);
  events->CreateTriggerEvent(ScriptCall("NorthFord", 0), ScriptCall(), ScriptCall("Stay", 0), GridPos(12, 30), 6, 40);
  events->DeleteEvent(1);
  seed(
      "fuzz_event_block", "three.bin", 92, [&](cFile& f, const StoredContext& at) { return events->Save(f, at); }, 92);
  EventManager::DestroyInstance();
  {
    cDemonstoneManager stones;
    stones.TakeDemonStone(3, 6, 70);
    stones.ActivateDemonStone(3, 6);
    stones.ActivateDemonStone(7, 0);
    seed(
        "fuzz_demonstone_block", "three.bin", 92, [&](cFile& f, const StoredContext& at) { return stones.Save(f, at); },
        92);
    const std::string definition =
        "<Particle name=\"Seed\" texture=\"white.tga\" lifetime=\"0\"><Number max=\"40\" release=\"5\"/>"
        "<Animation start=\"0\" end=\"1\" size=\"2\"/><Collision><Plane nz=\"1\" result=\"stick\"/></Collision>"
        "<Rotation status=\"on\" axis=\"z\"/></Particle>";
    write("fuzz_particle_definition", "seed.xml", Bytes(definition.begin(), definition.end()));
  }
  cStatisticsManager::Reset();
  cStatisticsManager::AddStat(STAT_ARMIES_KILLED, 2, 5, -1, -1, 1);
  cStatisticsManager::AddStat(STAT_RESOURCES_GAINED, 1, 3, 40, 0, 1);
  for (int32_t version : {91, 60}) {
    const std::string name = "v" + std::to_string(version) + ".bin";
    seed(
        "fuzz_statistics_block", name.c_str(), 91,
        [&](cFile& f, const StoredContext& at) { return cStatisticsManager::Save(f, at); }, version);
  }
  cStatisticsManager::DestroyInstance();
}

// An army's order queue with one order of every kind, in repeat mode, at 91 and at 30 (before
// the approach counts were stored).
void order_queues() {
  cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(5);
  cOrderQueue& queue = army->m_orders;
  for (int32_t type : {ORDER_MOVE, ORDER_ATTACK, ORDER_GUARD, ORDER_GUARD_AREA, ORDER_GARRISON, ORDER_UNGARRISON,
                       ORDER_ACTIVATE, ORDER_CAST_SPELL})
    queue.Append(cOrder::Make(type));
  queue.m_repeat = 1;
  for (int v : {30, 91})
    write("fuzz_order_queue", "queue" + std::to_string(v) + ".bin",
          VersionAndRecord(v, "order queue", [&](cFile& f) { return queue.Save(f, SavedGameAt(v)); }));
  cActiveObjectInstanceManager::DestroyInstance();
}

// An army's record with its scripts, an order, a concealment and cool-downs, in a saved game at
// 91 and 47 and in a scenario at 91: the version byte, the kind byte (1 a saved game), the record.
void army_records() {
  cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(2);
  army->m_eventScripts.m_slots[cArmyEventScripts::ON_CREATE].SetFunction("OnSeedCreated");
  army->m_orders.Append(cOrder::Make(ORDER_MOVE));
  army->m_status.m_concealMode = 1;
  army->m_status.m_concealTimeLeft = 3000;
  army->m_spellCooldowns = {SpellCooldown{3, 4000}, SpellCooldown{4, 9000}};
  army->m_knockedDownUntil = 2500;
  for (const StoredContext at : {SavedGameAt(91), SavedGameAt(47), ScenarioAt(91)}) {
    Bytes out = VersionAndRecord(at.version, "army record", [&](cFile& f) { return army->Save(f, at); });
    out.insert(out.begin() + 1, at.SavedGame() ? 1 : 0);
    write("fuzz_army_record", std::string(at.SavedGame() ? "saved" : "scenario") + std::to_string(at.version) + ".bin",
          out);
  }
  cActiveObjectInstanceManager::DestroyInstance();
}

// The live modifications' block: empty, and with two records in one group, at 91; and the
// version before the block existed.
void modification_blocks() {
  cModificationManager* manager = cModificationManager::GetInstance();
  auto block = [&](const char* name) {
    cMemoryFile stream;
    stream.Open("seed", kFileWrite);
    if (manager->Save(stream, SavedGameAt(91)) != kStoredOk) fail("modification block not written");
    const int32_t size = stream.GetSize();
    Bytes out(1 + static_cast<size_t>(size));
    out[0] = 91;
    stream.Seek(0, 0);
    stream.Read(out.data() + 1, size);
    write("fuzz_modification_block", name, out);
  };
  block("empty.bin");
  manager->AddDefinition(std::unique_ptr<cModification>(new cLairModification));
  manager->AddLiveModification(0, MOD_LAIR, 12, MOD_TARGET_BUILDING_GROUP, 2);
  manager->AddLiveModification(0, MOD_LAIR, -1, MOD_TARGET_ARMY, 2);
  block("two.bin");
  write("fuzz_modification_block", "v13.bin", Bytes{13});
  RenewHeldLevel();
}

// The tech block of the two techs the target's game data holds ("a" and "bc"): 49 bytes with a
// researched and a researching side, an empty list, and the version before the block existed.
void tech_blocks() {
  Bytes block = {91, 2, 0, 0, 0, 2, 0, 0, 0, 'a', 0};
  for (int i = 0; i < 16; ++i) block.push_back(i == 2 ? 1 : 0);
  for (unsigned char b : Bytes{3, 0, 0, 0, 'b', 'c', 0}) block.push_back(b);
  for (int i = 0; i < 16; ++i) block.push_back(i == 11 ? 1 : 0);
  write("fuzz_tech_block", "two.bin", block);
  write("fuzz_tech_block", "empty.bin", Bytes{91, 0, 0, 0, 0});
  write("fuzz_tech_block", "v17.bin", Bytes{17});
}

// The commanders' block: none at all, and two commanders of side 1 and one of side 6.
void commander_blocks() {
  Bytes none, some;
  for (int32_t side = 0; side < 8; ++side) {
    const int32_t count = side == 1 ? 2 : side == 6 ? 1 : 0;
    for (int32_t v : {side, 0}) append_le32(none, v);
    append_le32(some, side);
    append_le32(some, count);
    for (int32_t i = 0; i < count; ++i) append_le32(some, 40 + side * 10 + i);
  }
  write("fuzz_commander_block", "none.bin", none);
  write("fuzz_commander_block", "three.bin", some);
}

// Blocking files as the feature displays write them: a footprint built from points, and an
// empty one.
void blocker_files() {
  cMapBlocker built;
  built.BeginModel(100.0f);
  built.AddModelPoint(-30, 70, 50);
  built.AddModelPoint(70, -70, 3000);
  built.FillGaps();
  const cMapBlocker empty;
  const cMapBlocker* masks[] = {&built, &empty};
  const char* names[] = {"built.blocker", "empty.blocker"};
  for (int i = 0; i < 2; ++i) {
    cMemoryFile stream;
    stream.Open("seed", kFileWrite);
    FieldWriter out(stream);
    out.I32(91);
    if (!out.Ok() || masks[i]->Save(stream, ScenarioAt(91)) != kStoredOk) fail("blocking file not written");
    const int32_t size = stream.GetSize();
    Bytes bytes(static_cast<size_t>(size));
    stream.Seek(0, 0);
    stream.Read(bytes.data(), size);
    write("fuzz_blocker", names[i], bytes);
  }
}

// Skinned sections of every version and a rigid section, laid out field by field; the first
// byte picks the reader (see fuzz_skinned_mesh.cpp).
void skinned_sections() {
  // Version 500/501: two materials of four vertices each over three bones, strips kept,
  // extension blocks for alpha, specular, detail, normal maps and glow.
  for (int version : {500, 501}) {
    mesh_bytes::Bytes s;
    s.u8(version == 501 ? 1 : 0);
    s.i32(version).i32(3).i32(2).i32(2).i32(0).fs({0, 0, 1, 6});
    for (int m = 0; m < 2; ++m) {
      s.i32(2).i32(4).fs({1, 0.2f, 0.2f, 0.2f, 1, 0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0}).i32(m);
      s.u16(0).u16(1).u16(2).u16(3);
      for (int i = 0; i < 4; ++i) {
        s.fs({i / 4.0f, 0.5f});
        if (version == 501) s.fs({1, 0, 0});
        s.i32(1).i32(1 + i % 3).i32(0);
        for (int k = 0; k <= i % 3; ++k) s.i32(k).fs({1, static_cast<float>(i), 1, 0, 0, 0, 1});
      }
    }
    s.name20("skin_red.tga").i32(0).name20("skin_normal.tga").i32(0);
    s.i32(1).i32(0).i32(0).i32(-1).i32(0);
    s.i32(2).i32(0).i32(0).u8(1);
    s.i32(-1).i32(0).u8(0);
    s.i32(3).u16(1).u16(0).u16(0).u16(0);
    s.i32(6).i32(0).i32(1).i32(0).i32(-1).i32(0).i32(0).i32(-1).i32(-1);
    s.i32(-1).i32(-1).i32(0).i32(-1).i32(0).i32(0).i32(-1).i32(-1);
    s.i32(7).i32(1).u16(1).i32(0).u16(0);
    s.i32(0);
    write("fuzz_skinned_mesh", "skinned_" + std::to_string(version), s.bytes());
  }
  // Version 0: one triangle over three vertices, coordinates by corner.
  {
    mesh_bytes::Bytes s;
    s.u8(0);
    s.i32(0).i32(3).i32(1).i32(1).i32(3).i32(4).i32(0);
    s.i32(1).fs({0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f, 0, 0, 0}).i32(0);
    s.u16(0).u16(1).u16(1).u16(2).u16(2).u16(3);
    s.name20("skin_red.tga").i32(0);
    for (int i = 0; i < 4; ++i) s.fs({static_cast<float>(i), 1});
    for (int i = 0; i < 3; ++i) s.i32(1).i32(1).i32(i).fs({0, static_cast<float>(i), 0, 1}).i32(0);
    write("fuzz_skinned_mesh", "skinned_0", s.bytes());
  }
  // Version 50: the same triangle with coordinates per vertex.
  {
    mesh_bytes::Bytes s;
    s.u8(1);
    s.i32(50).i32(3).i32(1).i32(1).i32(0);
    s.i32(1).i32(3).fs({0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f, 0, 0, 0}).i32(0);
    s.u16(0).u16(1).u16(2);
    for (int i = 0; i < 3; ++i) s.fs({i / 4.0f, 0}).i32(1).i32(1).i32(0).i32(i).fs({1, static_cast<float>(i), 0, 0});
    s.name20("skin_red.tga").i32(0);
    write("fuzz_skinned_mesh", "skinned_50", s.bytes());
  }
  // The rigid form on two frames: two textures, detail, an environment map, a strip.
  {
    mesh_bytes::Bytes s;
    s.u8(2 | (1 << 2));
    s.i32(1).i32(2).fs({0, 0, 1, 6}).name20("skin_red.tga").name20("skin_normal");
    s.i32(1).i32(3).fs({0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 0, 0, 0, 0});
    s.i32(0).i32(1).i32(0).i32(0).i32(0).i32(0).u8(1);
    s.u16(1).u16(1).name20("");
    s.u16(0).u16(1).u16(2);
    for (int i = 0; i < 3; ++i)
      s.fs({static_cast<float>(i), 0, 0, static_cast<float>(i), 1, 0}).i32(1).fs({0, 0, 1, 0, 1});
    write("fuzz_skinned_mesh", "rigid", s.bytes());
  }
}

// Map sections as the map writes them, after the target's own byte (version choice, saved-game
// flag, fog option): a scenario's 2 x 3 map at 91 and 21, and a saved game with its fog words.
void map_sections() {
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(2, 3)) return fail("map not made");
  for (int16_t x = 0; x < 2; ++x)
    for (int16_t y = 0; y < 3; ++y) map->GetGrid(x, y)->m_height = static_cast<int16_t>(250 + 40 * x + 10 * y);
  map->GetGrid(1, 1)->m_flags |= cMapGrid::FLAG_BLOCKED;
  cGameScenarioData::GetInstance()->m_hiddenMap = 0;
  const struct {
    unsigned char choice;
    int32_t version;
    const char* name;
  } seeds[] = {{0, 91, "scenario_v91.bin"}, {2, 21, "scenario_v21.bin"}, {4 | 8, 91, "saved_fog_v91.bin"}};
  for (const auto& seed : seeds) {
    const StoredContext at = (seed.choice & 4) ? SavedGameAt(seed.version) : ScenarioAt(seed.version);
    cGameScenarioData::GetInstance()->m_fogOfWar = (seed.choice & 8) ? 1 : 0;
    GlobalVisibilityMap::Reset();
    GlobalVisibilityMap::SetVisibility(GridPos(0, 1), 0xAAAAAAAAu, GlobalVisibilityMap::MODE_HIDE);
    cMemoryFile stream;
    stream.Open("seed", kFileWrite);
    if (map->Save(stream, at) != kStoredOk) fail("map section not written");
    const int32_t size = stream.GetSize();
    Bytes out(1 + static_cast<size_t>(size));
    out[0] = seed.choice;
    stream.Seek(0, 0);
    stream.Read(out.data() + 1, size);
    write("fuzz_map_section", seed.name, out);
  }
  cMapSystem::DestroyInstance();
}

// A small scenario file as the editor writes it: two sides, a map of 3 x 3 cells, a city and a
// demonstone record.
void scenario_files() {
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(3, 3)) return fail("map not made");
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  data->SetDefaults();
  for (int16_t side = 2; side < 8; ++side) data->DeleteSide(side);
  auto city = std::make_unique<cCityOptions>();
  city->m_position = GridPos(1, 2);
  city->m_instanceId = 3;
  city->m_typeId = 2020;
  data->m_buildingOptions.push_back(std::move(city));
  auto stone = std::make_unique<cDemonStoneOptions>();
  stone->m_position = GridPos(0, 0);
  stone->m_typeId = 2070;
  data->m_buildingOptions.push_back(std::move(stone));
  if (cScenarioFile::SaveScenario("small.qsc") != 0) fail("scenario not written");
  FILE* f = std::fopen("small.qsc", "rb");
  if (!f) return fail("scenario not read back");
  Bytes bytes = {0};
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  write("fuzz_scenario_file", "small_v92.bin", bytes);
  cCompressedFile file;
  if (!file.Open("small.qsc", kFileRead)) return fail("scenario body not read back");
  Bytes body(1 + static_cast<size_t>(file.GetSize()), 1);
  if (file.Read(body.data() + 1, file.GetSize()) != file.GetSize()) fail("scenario body cut");
  write("fuzz_scenario_file", "small_body_v91.bin", body);
  cEditorScenarioData::DestroyInstance();
  RenewHeldLevel();
  cFeatureInstanceManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cScenarioLoader::DestroyInstance();
}

// The fog grid block alone: the options byte, the grid's width and height, then the words.
void fog_grids() {
  const struct {
    unsigned char choice;
    int16_t width, height;
    uint32_t word;
    const char* name;
  } seeds[] = {{1, 3, 2, 0x55555555u, "fogged_3x2.bin"}, {2, 2, 2, 0xAAAAAAA8u, "hidden_2x2.bin"}};
  for (const auto& seed : seeds) {
    Bytes out = {seed.choice, static_cast<uint8_t>(seed.width), 0, static_cast<uint8_t>(seed.height), 0};
    for (int i = 0; i < seed.width * seed.height; ++i) append_le32(out, seed.word);
    write("fuzz_fog_grid", seed.name, out);
  }
}

// Environment blocks as the settings write them, after the target's version byte (index 8 is
// version 91, 2 is version 9, 5 is version 40 with its dropped display record).
void environment_blocks() {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_fogEnabled = 1;
  const struct {
    unsigned char choice;
    int32_t version;
    int32_t extra;
    const char* name;
  } seeds[] = {{8, 91, 0, "v91.bin"}, {2, 9, 0, "v9.bin"}, {5, 40, 22, "v40_hdr.bin"}};
  for (const auto& seed : seeds) {
    cMemoryFile stream;
    stream.Open("seed", kFileWrite);
    if (env->Save(stream, ScenarioAt(seed.version)) != kStoredOk) fail("environment block not written");
    const int32_t size = stream.GetSize();
    Bytes out(1 + static_cast<size_t>(size) + static_cast<size_t>(seed.extra), 0);
    out[0] = seed.choice;
    stream.Seek(0, 0);
    stream.Read(out.data() + 1, size);
    write("fuzz_environment_block", seed.name, out);
  }
  cEnvironmentSettings::DestroyInstance();
  cSkyManager::DestroyInstance();
}

// Pictures for the map import, after the target's size and scheme byte: a 4 x 4 24-bit bitmap
// with a bright and a dark half, and a 16-bit picture the import refuses.
void import_pictures() {
  std::vector<uint32_t> halves(16);
  for (int i = 0; i < 16; ++i) halves[static_cast<size_t>(i)] = i % 4 < 2 ? 0xFFFFFFu : 0x502800u;
  Bytes bmp = {0x36};
  const std::vector<uint8_t> picture = map_import_files::Bmp24(4, halves);
  bmp.insert(bmp.end(), picture.begin(), picture.end());
  write("fuzz_map_import", "halves.bmp", bmp);

  Bytes dds = {0x13};
  const std::vector<uint8_t> refused = map_import_files::Dds565White(2);
  dds.insert(dds.end(), refused.begin(), refused.end());
  write("fuzz_map_import", "r5g6b5.dds", dds);
}

// A morph of one group of three vertices with two targets, then its animation of both tracks.
void morph_files() {
  Bytes b;
  auto u32 = [&](uint32_t v) { append_le32(b, v); };
  auto f32 = [&](float f) { append_le_f32(b, f); };
  auto name = [&](const char* s) {
    char n[50] = {};
    std::strncpy(n, s, sizeof n - 1);
    b.insert(b.end(), n, n + 50);
  };
  u32(1);
  u32(8);
  u32(3);
  for (uint32_t i = 0; i < 3; ++i) {
    u32(i * 2);
    for (float v : {float(i), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) f32(v);
  }
  u32(2);
  for (const char* target : {"smile", "frown"}) {
    name(target);
    u32(2);
    for (uint32_t i : {0u, 4u}) {
      u32(i);
      for (float v : {1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f}) f32(v);
    }
  }
  const uint32_t length = static_cast<uint32_t>(b.size());
  Bytes mda;
  mda.swap(b);
  u32(length);
  b.insert(b.end(), mda.begin(), mda.end());
  u32(3);
  f32(400.0f);
  name("smile");
  u32(2);
  for (float v : {0.0f, 0.0f, 100.0f, 1.0f}) f32(v);
  name("nobody");
  name("frown");
  u32(0);
  write("fuzz_morph_files", "smile_frown", b);
}

// A small saved game of a 3 x 3 map with default scenario data, as a file and as its blocks
// alone (the target gives them their end mark).
void saved_games() {
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(3, 3)) return fail("map not made");
  // A saved game's map carries the fog of war of its size.
  GlobalVisibilityMap::Reset(3, 3);
  cEditorScenarioData::GetInstance()->SetDefaults();
  SetLevelScenarioName("small.qsc");
  const int16_t saved = savedgame::Save("small.sav", false);
  if (saved != 0) return fail("saved game not written: error " + std::to_string(saved));
  FILE* f = std::fopen("small.sav", "rb");
  if (!f) return fail("saved game not read back");
  Bytes bytes = {0};
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  write("fuzz_saved_game", "small_v92.bin", bytes);
  if (bytes.size() < 1 + savedgame::kEndMarkSize) return fail("saved game too short");
  Bytes blocks(bytes.begin(), bytes.end() - savedgame::kEndMarkSize);
  blocks[0] = 1;
  write("fuzz_saved_game", "small_blocks_v92.bin", blocks);
  // Each block's empty form, and the statistics filled, at the current version.
  for (int b = 0; b < savedgame::kSavedBlockCount; ++b) {
    Bytes one = {static_cast<uint8_t>(b), static_cast<uint8_t>(savedgame::kVersion - savedgame::kEmptyFormsFrom + 2)};
    const Bytes empty = savedgame::EmptyForm(static_cast<savedgame::SavedBlock>(b));
    one.insert(one.end(), empty.begin(), empty.end());
    write("fuzz_saved_game_blocks", "empty" + std::to_string(b) + ".bin", one);
  }
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  RenewHeldLevel();
  cFeatureInstanceManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cScenarioLoader::DestroyInstance();
  GlobalVisibilityMap::DestroyInstance();
}

// The tables of a small map with a wall, land and water, as the path cache file's body holds
// them; and paths as the path message carries them.
void path_records() {
  cMapSystem* map = cMapSystem::GetInstance();
  if (map->Initialize(30, 27)) {
    map->SetupMapSectors();
    for (int16_t x = 0; x < 30; ++x)
      for (int16_t y = 0; y < 27; ++y) {
        cMapGrid* cell = map->GetGrid(x, y);
        cell->m_height = x < 8 ? 0 : 1000;
        if (x == 15 && y < 20) cell->m_flags |= cMapGrid::FLAG_BLOCKED;
      }
    PathTables tables;
    tables.Build(*map);
    cMemoryFile file;
    file.Open("tables", kFileReadWrite);
    tables.Write(file);
    Bytes bytes(static_cast<size_t>(file.GetSize()));
    file.Seek(0, 0);
    file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    write("fuzz_path_cache", "wall_and_water_30x27.bin", prefixed({28, 25}, bytes));
  }
  cMapSystem::DestroyInstance();
  GridPath path;
  for (int i = 40; i >= 0; --i)
    path.Append(GridPos(static_cast<int16_t>(i < 20 ? i : 20), static_cast<int16_t>(i < 20 ? 0 : i - 20)), 0);
  CompactPath message;
  path.Encode(message);
  Bytes payload(cPathMessage::MAX_SIZE);
  payload.resize(EncodeNet(static_cast<const cPathMessage&>(message), payload.data()));
  write("fuzz_compact_path", "corner_64x64.bin", prefixed({63, 63}, payload));
}

int main(int argc, char** argv) {
  HeldLevel();
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds <output folder> <source folder>\n");
    return 2;
  }
  g_out = argv[1];
  fs::path work = g_out / "work";
  fs::create_directories(work);
  setenv("QUELMARCH_HOME", work.c_str(), 1);
  fs::current_path(work);
  compressed_streams();
  libraries_and_tables();
  movie_decoder_link();
  codecs_and_frames();
  flics();
  images();
  zips(work);
  from_data(argv[2]);
  map_cells();
  texture_archives(argv[2]);
  net_frames();
  scenario_model();
  game_data_blocks();
  availability_block();
  plane_materials();
  mesh_sections();
  net_messages();
  lobby_records();
  instance_sections();
  order_queues();
  army_records();
  modification_blocks();
  event_and_statistics_blocks();
  tech_blocks();
  commander_blocks();
  blocker_files();
  anim_files();
  morph_files();
  skinned_sections();
  map_sections();
  fog_grids();
  environment_blocks();
  import_pictures();
  scenario_files();
  saved_games();
  path_records();
  fs::current_path(g_out);
  fs::remove_all(work);
  return g_failures == 0 ? 0 : 1;
}
