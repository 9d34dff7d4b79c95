/*
 * Opens the shop, storage and talk windows and turns a shop between selling and buying. The shop
 * openers record in the player's shop and shop_kind whom it deals with and how; ShopAnswer reads
 * the pair to choose the next window, and Talk clears it. Goods lists travel as one CP949 text,
 * rows parted by commas and fields by colons.
 */
#include "world_shops.h"

#include "platform/text.h"
#include "world_items.h"
#include "world_trade.h"
#include "world_view.h"

namespace devserver {

namespace {

void SendPrices(Being& p, const Being& keeper) {
  net::SMerchantPrices prices;
  prices.price = 0;
  prices.goods = keeper.goods;
  Send(p, Bytes(prices));
}

// What a buying shop shows: each of its goods with what it pays; counts are not shown.
std::string BuyBackText(const WorldState& w, const Being& keeper, bool with_extra) {
  std::string text;
  for (const Ware& ware : keeper.wares) {
    if (!text.empty()) text += ',';
    // Same field order as GoodsText, with the count sent as 0. The sixth field is added for kind 4
    // alone, so a kind 1 row ends after the count.
    text += ware.name + ":" + std::to_string(w.Picture(ware.name)) +
            ":0:" + std::to_string(SalePrice(ware.price)) + platform::K("전") + ":0" +
            (with_extra ? ":0" : "");
  }
  return text;
}

}  // namespace

std::vector<Ware> Wares(const std::vector<formats::WorldGood>& goods) {
  std::vector<Ware> out;
  for (const formats::WorldGood& g : goods)
    out.push_back({platform::Utf8ToCp949(g.name), static_cast<uint32_t>(g.price)});
  return out;
}

int ShopWindow(uint8_t kind) { return kind == 5 ? 26 : kind == 3 || kind == 4 ? 23 : 18; }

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
  // QuantityAnswer moves part of a stack into or out of storage only while this is set.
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
  p.shop = merchant.id;
  p.shop_kind = 5;
  net::SMerchantOnScreen m;
  m.id = merchant.id;
  m.text = merchant.says;
  Send(p, Bytes(m));
  SendPrices(p, merchant);
}

void Talk(Being& p, const Being& who, bool news) {
  p.shop = 0;  // the conversation takes the trade window
  p.shop_kind = 0;
  net::SMerchantTalk m;
  m.text = "<talk><title>" + who.name + "</title><text>" + (news ? who.news : who.says) + "</text>";
  if (!who.news.empty()) m.text += "<command send=\"news\">" + platform::K("소식") + "</command>";
  m.text += "<command send=\"bye\">" + platform::K("안녕") + "</command></talk>";
  Send(p, Bytes(m));
}

void OpenTradeShop(Being& p, const Being& keeper) {
  p.shop = keeper.id;
  p.shop_kind = 3;
  net::SMerchantWindow win;
  win.mode = 3;
  win.title = keeper.name;
  win.portrait_library = keeper.portrait;
  win.portrait = keeper.portrait_image;
  win.text = keeper.says;
  Send(p, Bytes(win));
  SendPrices(p, keeper);
}

void OpenBuyer(const WorldState& w, Being& p, const Being& keeper) {
  p.shop = keeper.id;
  p.shop_kind = keeper.role == Role::kMerchant ? 1 : 4;
  net::SMerchantWindow win;
  win.mode = p.shop_kind;
  win.title = keeper.name;
  win.portrait_library = keeper.portrait;
  win.portrait = keeper.portrait_image;
  win.text = platform::K("파실 물건을 이 목록에 끌어다 놓으세요. 제 값의 반을 드립니다.");
  Send(p, Bytes(win));
  net::SMerchantPrices prices;
  prices.goods = BuyBackText(w, keeper, p.shop_kind == 4);
  Send(p, Bytes(prices));
}

void ShopAnswer(WorldState& w, Being& p, const net::CWindowAnswer& answer) {
  if (p.shop == 0 || answer.window != ShopWindow(p.shop_kind)) return;
  auto k = w.beings.find(p.shop);
  // The kind is kept and the shop closed before the other checks, so a cancel, a missing keeper or
  // one out of view leaves no shop open. The window opened below sets both fields again.
  const uint8_t kind = p.shop_kind;
  p.shop = 0;
  p.shop_kind = 0;
  if (answer.answer != 1 || k == w.beings.end()) return;
  const Being& keeper = k->second;
  if (keeper.map != p.map || !InView(p.x, p.y, keeper.x, keeper.y) || keeper.wares.empty()) return;
  // A merchant goes 5, 1, 5 and another shopkeeper 3, 4, 3 with each confirm; OpenBuyer picks 1 or
  // 4 from the keeper's role.
  if (kind == 5 || kind == 3)
    OpenBuyer(w, p, keeper);
  else if (kind == 1)
    OpenShop(p, keeper);
  else if (kind == 4)
    OpenTradeShop(p, keeper);
}

void TalkButton(WorldState& w, Being& p, const std::string& command) {
  if (command != "news") return;
  const Being* teller = nullptr;
  // The command names no villager and Talk has cleared p.shop, so the teller is searched for
  // again. At equal distance the lower identifier stays, as the map runs in that order and only a
  // strictly nearer one replaces it.
  for (const auto& [oid, b] : w.beings)
    if (b.role == Role::kVillager && !b.news.empty() && b.map == p.map &&
        InView(p.x, p.y, b.x, b.y) &&
        (!teller || Chebyshev(p.x, p.y, b.x, b.y) < Chebyshev(p.x, p.y, teller->x, teller->y)))
      teller = &b;
  if (teller) Talk(p, *teller, true);
}

}  // namespace devserver
