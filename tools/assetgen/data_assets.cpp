#include "data_assets.h"

#include <utility>

#include "formats/help_writer.h"
#include "formats/table_writers.h"
#include "platform/text.h"

namespace assetgen {

namespace {

using platform::K;

// Texts the program shows, with the wording this installation prefers: the usual spelling of
// "character" and a few friendlier messages.
std::vector<std::pair<std::string, std::string>> Translations() {
  return {
      {K("Morvane [케릭터 선택]"), K("Morvane [캐릭터 선택]")},
      {K("케릭터가 없는분은 만들기를 누르세요"), K("캐릭터가 없는 분은 만들기를 누르세요")},
      {K("케릭터 이름을 입력하세요."), K("캐릭터 이름을 입력하세요.")},
      {K("창조"), K("창조")},
      {K("특수문자는 사용안됩니다."), K("특수문자는 쓸 수 없습니다.")},
  };
}

// Names of martial arts and spells the game already has; a new art may not take them.
std::string UsedNames() {
  std::string out = "Name,Kind\r\n";
  for (const char* row : {"화염술,magic", "빙결술,magic", "회복술,magic", "번개술,magic", "바람베기,art",
                          "태산압정,art", "일섬,art", "철벽,art"})
    out += K(row) + std::string("\r\n");
  return out;
}

// Recipes of the four crafts: key (goods name, "남자"/"여자" first for gendered goods), craft,
// category, sex, button name, best grade rank allowed (9 무명공 .. 1 대인: most goods a beginner
// can make), and up to four "material:count". The materials are what the sample world sells,
// drops and lets players pick up.
std::vector<std::string> Recipes() {
  const std::vector<std::string> rows = {
      "Name,Job,Order,Sex,ViewName,Grade,Material1,Material2,Material3,Material4",
      "단검,연금술사,검,,단검,9,철광석:2,나무:1,,",
      "장검,연금술사,검,,장검,5,철광석:4,나무:1,가죽:1,",
      "환도,연금술사,도,,환도,9,철광석:3,가죽:1,,",
      "월도,연금술사,도,,월도,7,철광석:5,나무:2,가죽:1,",
      "창,연금술사,창,,창,9,철광석:2,나무:3,,",
      "도끼,연금술사,도끼,,도끼,9,철광석:3,나무:2,,",
      "남자도복,복식가,활복,남,도복,9,천:3,실:2,,",
      "여자도복,복식가,활복,여,도복,9,천:2,실:2,,",
      "남자무사복,복식가,활복,남,무사복,7,천:4,실:2,가죽:1,",
      "여자무사복,복식가,활복,여,무사복,7,천:3,실:2,가죽:1,",
      "남자가죽갑옷,복식가,갑옷,남,가죽갑옷,9,가죽:3,실:2,,",
      "여자가죽갑옷,복식가,갑옷,여,가죽갑옷,9,가죽:2,실:2,,",
      "남자갑옷,복식가,갑옷,남,갑옷,5,철광석:6,가죽:2,실:1,",
      "여자갑옷,복식가,갑옷,여,갑옷,5,철광석:5,가죽:2,실:1,",
      "남자삿갓,장인,삿갓,남,삿갓,9,나무:2,천:1,,",
      "여자삿갓,장인,삿갓,여,삿갓,9,나무:2,천:1,실:1,",
      "남자철모,장인,갑박,남,철모,7,철광석:3,가죽:1,,",
      "여자철모,장인,갑박,여,철모,7,철광석:2,가죽:1,,",
      "남자가죽신,장인,신발,남,가죽신,9,가죽:2,실:1,,",
      "여자가죽신,장인,신발,여,가죽신,9,가죽:2,실:1,,",
      "가죽장갑,장인,장갑,,가죽장갑,9,가죽:1,실:1,,",
      "회복약,연단술사,기술약,,회복약,9,약초:2,물:1,,",
      "해독약,연단술사,기술약,,해독약,9,약초:1,독초:1,물:1,",
      "기력환,연단술사,가공약,,기력환,5,약초:3,인삼:1,꿀:1,",
      "청심환,연단술사,가공약,,청심환,3,인삼:2,꿀:2,약초:2,",
  };
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(platform::Utf8ToCp949(r));
  return out;
}

std::vector<std::pair<std::string, std::string>> HelpPages() {
  auto page = [](const char* utf8) { return K(utf8); };
  return {
      {"main", page("<help><title>Morvane 도움말</title>"
                    "<text>Morvane에 오신 것을 환영합니다.\r\n알고 싶은 내용을 고르세요.</text>"
                    "<image name=\"helpimg\" value=0>"
                    "<body><a link=\"move\">걷기와 달리기</a>\r\n<a link=\"chat\">대화하기</a>\r\n"
                    "<a link=\"craft\">물건 만들기</a>\r\n<a send=\"help village\">마을 안내 받기</a></body>"
                    "<command link=\"move\">다음</command><command send=\"close\">닫기</command></help>")},
      {"move", page("<help><title>걷기와 달리기</title>"
                    "<text>가고 싶은 곳을 마우스로 누르면 걸어갑니다.\r\n물과 벽은 지나갈 수 없습니다.\r\n"
                    "집 안으로 들어가면 지붕이 사라집니다.</text>"
                    "<body><a link=\"main\">처음으로</a></body>"
                    "<command link=\"chat\">다음</command><command link=\"main\">처음</command></help>")},
      {"chat", page("<help><title>대화하기</title>"
                    "<text>아래 입력줄에 쓰고 Enter를 누르세요.\r\n귓속말은 /이름 다음에 씁니다.</text>"
                    "<body><a link=\"main\">처음으로</a></body>"
                    "<command link=\"craft\">다음</command><command link=\"main\">처음</command></help>")},
      {"craft", page("<help><title>물건 만들기</title>"
                     "<text>재료를 넣고 만들기를 누르세요.\r\n만드는 데 6초가 걸립니다.</text>"
                     "<body><a link=\"main\">처음으로</a></body>"
                     "<command link=\"main\">처음</command></help>")},
  };
}

}  // namespace

std::vector<std::string> HelpPageNames() {
  std::vector<std::string> names;
  for (const auto& [name, markup] : HelpPages()) names.push_back(name);
  return names;
}

void WriteData(Output& out) {
  out.Write("nclMorvane.acs", formats::WriteTranslationTable(Translations()));
  out.WriteText("ect\\Cdata.sdb", UsedNames());
  out.Write("ect\\manufacture.qld", formats::WriteStringDb(Recipes()));
  const formats::HelpFiles help = formats::WriteHelp(HelpPages());
  out.Write(".\\ect\\help.idx", help.index);
  out.Write(".\\ect\\help.chp", help.pages);
}

}  // namespace assetgen
