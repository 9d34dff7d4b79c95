#include "world_shops.h"

#include "platform/text.h"
#include "world_items.h"
#include "world_view.h"

namespace devserver {

namespace {

void SendPrices(Being& p, const Being& keeper) {
  net::SMerchantPrices prices;
  prices.price = 0;
  prices.goods = keeper.goods;
  Send(p, Bytes(prices));
}

}  // namespace

std::string GoodsText(const WorldState& w, const std::vector<formats::WorldGood>& goods) {
  std::string text;
  for (const formats::WorldGood& g : goods) {
    const std::string name = platform::Utf8ToCp949(g.name);
    if (!text.empty()) text += ',';
    text += name + ":" + std::to_string(w.Picture(name)) + ":0:" + std::to_string(g.price) +
            platform::K("전") + ":" + std::to_string(g.count) + ":" + std::to_string(g.extra);
  }
  return text;
}

void OpenStorage(Being& p, const Being& keeper) {
  p.storage_open = true;
  net::SOpenWindow win;
  win.window = 7;
  win.key = 1;
  win.caption = keeper.name;
  win.text = keeper.says;
  Send(p, Bytes(win));
  for (int s = 0; s < kStorageSlots; ++s) SendSlot(p, kStorageFirst + s);
}

void OpenShop(Being& p, const Being& merchant) {
  net::SMerchantOnScreen m;
  m.id = merchant.id;
  m.text = merchant.says;
  Send(p, Bytes(m));
  SendPrices(p, merchant);
}

void Talk(Being& p, const Being& who, bool news) {
  net::SMerchantTalk m;
  m.text = "<talk><title>" + who.name + "</title><text>" + (news ? who.news : who.says) + "</text>";
  if (!who.news.empty()) m.text += "<command send=\"news\">" + platform::K("소식") + "</command>";
  m.text += "<command send=\"bye\">" + platform::K("안녕") + "</command></talk>";
  Send(p, Bytes(m));
}

void OpenTradeShop(Being& p, const Being& keeper) {
  net::SMerchantWindow win;
  win.mode = 3;
  win.title = keeper.name;
  win.portrait_library = keeper.portrait;
  win.portrait = keeper.portrait_image;
  win.text = keeper.says;
  Send(p, Bytes(win));
  SendPrices(p, keeper);
}

void TalkButton(WorldState& w, Being& p, const std::string& command) {
  if (command != "news") return;
  const Being* teller = nullptr;
  for (const auto& [oid, b] : w.beings)
    if (b.role == Role::kVillager && !b.news.empty() && b.map == p.map &&
        InView(p.x, p.y, b.x, b.y) &&
        (!teller || Chebyshev(p.x, p.y, b.x, b.y) < Chebyshev(p.x, p.y, teller->x, teller->y)))
      teller = &b;
  if (teller) Talk(p, *teller, true);
}

}  // namespace devserver
