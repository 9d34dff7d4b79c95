// TfrmSkillManufact: the recipe book of the craft ("ect\manufacture.qld"): four categories, ten
// goods a page (greyed when the player's grade is too low), the materials a good needs, and the
// button that finds them in the inventory and asks the server to move them into the slots.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "data/string_db.h"
#include "graphics/image.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2Button;
class TA2Label;
}  // namespace ui

namespace windows {

class TfrmSkillManufact {
 public:
  static constexpr int kOrders = 4;
  static constexpr int kGoods = 10;

  TfrmSkillManufact(shell::TSession& session, const ui::TUiContext& ctx);
  ~TfrmSkillManufact();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Grade names to rank numbers: lower is better; any other name is 11.
  int GradeRank(const std::string& grade) const;

  void OpenManufacture(const std::string& craft, const std::string& grade);
  void SelectOrder(int i);
  void SelectGoods(int i);
  void SelectGender(int g);
  // The select button: check the inventory and ask for the materials.
  void SelectMaterials();
  void Run();

  // Ties to the other windows.
  std::function<bool()> SkillSlotsEmpty;
  std::function<int(const std::string& name, int count)> FindItem;  // inventory slot or -1
  std::function<void()> PressMake;

  const std::string& Job() const { return job_; }
  int Rank() const { return grade_rank_; }
  const std::string& Order(int i) const { return orders_[static_cast<size_t>(i)]; }
  const std::string& Goods(int i) const { return goods_[static_cast<size_t>(i)]; }
  int SelectedOrder() const { return selected_order_; }
  int SelectedGoods() const { return selected_goods_; }
  int Gender() const { return gender_; }
  ui::TA2Button& OrderButton(int i);
  ui::TA2Button& GoodsButton(int i);
  ui::TA2Button& GenderButton(int g);
  ui::TA2Button& RunButton();
  ui::TA2Label& MaterialLine(int i);
  bool Gendered() const;

 private:
  // The recipe row of the selected goods ("남자"/"여자" first for gendered goods).
  std::string RecipeKey() const;
  void Paint(graphics::TA2Image& image);

  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  data::TStringDb recipes_;
  bool recipes_tried_ = false;
  std::string job_;
  int grade_rank_ = 11;
  std::array<std::string, kOrders> orders_{};
  std::array<std::string, kGoods> goods_{};
  int selected_order_ = 0;
  int selected_goods_ = -1;
  int gender_ = 0;
  graphics::TA2Image order_up_, order_down_, goods_up_, goods_disable_, man_up_, woman_up_;
  std::array<graphics::TA2Image, 2> gender_down_;
};

}  // namespace windows
