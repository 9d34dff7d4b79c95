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
  for (const char* row : {"화염술,magic", "빙결술,magic", "회복술,magic", "번개술,magic",
                          "바람베기,art", "태산압정,art", "일섬,art", "철벽,art"})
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

// A help page in the help window's markup: a title, a text of up to four lines, an optional
// picture, body lines and up to four buttons. A body line is "<a link=PAGE>caption" or
// "<a send=COMMAND>caption" with no closing tag (the window takes the whole line as the item;
// a closing tag would end the body there), or plain text. A button is (attribute, caption) with
// the attribute "link=\"PAGE\"" or "send=\"COMMAND\"".
struct HelpPage {
  const char* title;
  const char* text;  // lines separated by "\r\n"
  bool image;
  std::vector<const char*> body;
  std::vector<std::pair<const char*, const char*>> commands;
};

std::string Markup(const HelpPage& p) {
  std::string m = "<help><title>" + std::string(p.title) + "</title><text>" + p.text + "</text>";
  if (p.image) m += "<image name=\"helpimg\" value=0>";
  m += "<body>\r\n";
  for (const char* line : p.body) m += std::string(line) + "\r\n";
  m += "</body>";
  for (const auto& [attribute, caption] : p.commands)
    m += "<command " + std::string(attribute) + ">" + caption + "</command>";
  return K((m + "</help>").c_str());
}

std::vector<std::pair<std::string, std::string>> HelpPages() {
  const std::vector<std::pair<std::string, HelpPage>> pages = {
      {"main",
       {"Morvane 도움말",
        "Morvane에 오신 것을 환영합니다.\r\n알고 싶은 내용을 고르세요.",
        true,
        {"<a link=\"move\">걷기와 달리기", "<a link=\"chat\">대화하기",
         "<a link=\"craft\">물건 만들기", "<a link=\"minimap\">작은 지도",
         "<a link=\"dialogs\">질문과 작은 창들", "<a link=\"storage\">창고와 비밀번호",
         "<a link=\"duel\">결투", "<a send=\"help village\">마을 안내 받기"},
        {{"link=\"move\"", "다음"},
         {"send=\"help village\"", "마을"},
         {"send=\"close\"", "닫기"}}}},
      {"move",
       {"걷기와 달리기",
        "가고 싶은 곳을 마우스로 누르면 걸어갑니다.\r\n물과 벽은 지나갈 수 없습니다.\r\n"
        "집 안으로 들어가면 지붕이 사라집니다.",
        false,
        {"<a link=\"minimap\">작은 지도 보기", "<a link=\"main\">처음으로"},
        {{"link=\"chat\"", "다음"}, {"link=\"main\"", "처음"}}}},
      {"chat",
       {"대화하기",
        "아래 입력줄에 쓰고 Enter를 누르세요.\r\n귓속말은 @쪽지 이름 할말 로 보냅니다.\r\n"
        "!는 외치기, #는 마을 사람들에게, /는 명령입니다.",
        false,
        {"<a send=\"who\">접속한 사람 보기", "<a send=\"where\">내 위치 보기",
         "<a link=\"main\">처음으로"},
        {{"link=\"craft\"", "다음"}, {"link=\"main\"", "처음"}}}},
      {"craft",
       {"물건 만들기",
        "광장의 모루, 베틀, 작업대, 약탕관을 두 번 누르세요.\r\n재료를 넣고 만들기를 누르면 6초 "
        "뒤에 "
        "물건이 나옵니다.",
        false,
        {"<a send=\"help tools\">도구가 있는 곳", "<a link=\"main\">처음으로"},
        {{"link=\"minimap\"", "다음"},
         {"send=\"help tools\"", "도구"},
         {"link=\"main\"", "처음"}}}},
      {"minimap",
       {"작은 지도",
        "입력줄에서 Alt+M을 누르면 지금 있는 지도가 작게 보입니다.\r\n붉은 점은 다른 사람과 이름난 "
        "곳입니다. 점 위에 마우스를 올리면 이름이 보입니다.",
        true,
        {"<a send=\"where\">내 위치 보기", "<a send=\"help village\">마을 안내",
         "<a link=\"main\">처음으로"},
        {{"link=\"dialogs\"", "다음"}, {"link=\"main\"", "처음"}}}},
      {"dialogs",
       {"질문과 작은 창들",
        "샘터지기 같은 사람은 묻고 답을 기다립니다. 확인이나 취소를 누르세요.\r\n"
        "소지품을 오른쪽 단추로 누르면 그 물건의 설명이 나옵니다.",
        false,
        {"/찾기 : 사람 찾기", "/응모 : 행사 응모", "/비밀번호 : 창고 비밀번호",
         "<a send=\"찾기\">사람 찾기 창 열기", "<a send=\"응모\">행사 응모 창 열기",
         "<a link=\"main\">처음으로"},
        {{"link=\"storage\"", "다음"}, {"link=\"main\"", "처음"}}}},
      {"storage",
       {"창고와 비밀번호",
        "창고지기를 두 번 누르면 창고가 열립니다.\r\n/비밀번호 로 창고에 비밀번호를 걸 수 "
        "있습니다. "
        "세 번 틀리면 1분 동안 열리지 않습니다.",
        false,
        {"<a send=\"비밀번호\">비밀번호 정하기", "<a link=\"main\">처음으로"},
        {{"link=\"duel\"", "다음"}, {"link=\"main\"", "처음"}}}},
      {"duel",
       {"결투",
        "결투사범을 두 번 누르거나 /결투목록 을 치면 결투 목록이 열립니다.\r\n상대를 고르고 결투를 "
        "누르면 "
        "상대에게 묻습니다. 세 판 중 두 판을 이기면 승리합니다.",
        false,
        {"<a send=\"결투목록\">결투 목록 열기", "<a link=\"main\">처음으로"},
        {{"send=\"결투목록\"", "목록"}, {"link=\"main\"", "처음"}}}},
  };
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, page] : pages) out.emplace_back(name, Markup(page));
  return out;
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
