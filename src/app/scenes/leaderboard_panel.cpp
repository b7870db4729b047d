/*
 * Builds the leaderboard widgets and wires them to their scripts, once for a panel inside an
 * existing container and once for a standalone example screen. Both go through one shared builder,
 * which makes the panel, the clipped row area, the player's own row and the name editor, and
 * returns what the caller still has to hook up. The player's row is built directly, while other
 * rows come from a template registered by name, with one cell factory behind both. Inside the
 * clipped area sizes are in board units and scaled up; everything around it is in canvas units.
 */
#include "app/scenes/leaderboard_panel.hpp"

#include <string>

#include "app/trace.hpp"
#include "leaderboard/edit_name_script.hpp"
#include "leaderboard/leader_board_example_screen.hpp"
#include "leaderboard/leader_board_script.hpp"
#include "leaderboard/level_climb_script.hpp"
#include "platform/core/component.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_mask.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/widget_animator.hpp"
#include "ui/localized_text.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using namespace roadvex::platform;

namespace {

// Taken from the cell class so that the row sizes and offsets computed here follow its height.
constexpr float kRow = LeaderboardCell::kRowHeight;
// Board units to canvas units: rows are 28 board units, about 39 on the 1080 × 1920 canvas.
constexpr float kBoardScale = 1.4f;
constexpr float kPanelWidth = 1000;
constexpr float kHeader = 50;
// Visible rows: two below the player's row, the player, two above.
constexpr float kVisibleRows = 5;
constexpr Color kPanel = Color::hex(0x1B2440, 0.88f);
constexpr Color kRowColor = Color::hex(0xFFFFFF, 0.08f);
constexpr Color kMyRow = Color::hex(0xFFC93C);
constexpr Color kText = Color::white();
constexpr Color kDark = Color::hex(0x23304F);
constexpr const char* kCellTemplate = "LeaderboardCell";

// Sets the whole layout in one call and returns the same widget, so it can wrap a creation call.
// Where the anchors coincide on an axis, size is the real size; where they span the parent, it is
// added to the parent's, so -4 means 4 units smaller.
UiRect* rect(UiRect* r, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  r->setAnchors(anchorMin, anchorMax);
  r->setPivot(pivot);
  r->setAnchoredPosition(position);
  r->setSizeDelta(size);
  return r;
}

// Makes a column that spans the row's height, with x measured from the row's left edge. Long text
// shrinks from 17 down to 9 on a single line instead of wrapping.
TextLabel* cellText(const std::string& name, Transform& parent, float x, float width, TextAnchor align, Color color) {
  TextLabel* l = Ui::createLabel(name, parent, "", 17, color);
  l->wrap = false;
  l->autoSize = true;
  l->minSize = 9;
  l->maxSize = 17;
  l->alignment = align;
  l->raycastTarget = false;
  rect(l->rectTransform(), {0, 0}, {0, 1}, {0, 0.5f}, {x, 0}, {width, -4});
  return l;
}

// One row: rank, flag, name and score across the board's width.
LeaderboardCell* makeCell(Transform& parent, const std::string& name, Color background, Color text) {
  // The row width in board units: (1000 - 32) / 1.4 is about 691, which fills the view once scaled
  // up again.
  const float width = (kPanelWidth - 32) / kBoardScale;
  // Anchored and pivoted at the bottom, so a row's y is the height of its lower edge above the
  // parent's bottom.
  UiRect* root = rect(Ui::createWidget(name, parent), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kRow});
  auto* cell = root->object().addComponent<LeaderboardCell>();
  Image* back = Ui::createImage(name + "Back", root->transform(), "rounded_rect_10", background);
  back->type = ImageType::Sliced;
  back->raycastTarget = false;
  back->rectTransform()->stretchToParent();
  back->rectTransform()->setOffsetMin({2, 2});
  back->rectTransform()->setOffsetMax({-2, -2});
  // Columns must not overlap: rank ends at 98, the flag takes 106 to 128, and the name runs from
  // 136 to about 571, just short of the score at about 573.
  cell->rankLabel.reset(cellText(name + "Rank", root->transform(), 6, 92, TextAnchor::MiddleRight, text));
  Image* flag = Ui::createImage(name + "Flag", root->transform(), "white", Color::white());
  flag->raycastTarget = false;
  flag->preserveAspect = true;
  rect(flag->rectTransform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {106, 0}, {22, 15});
  cell->flag.reset(flag);
  cell->nameLabel.reset(cellText(name + "Name", root->transform(), 136, width - 136 - 120, TextAnchor::MiddleLeft, text));
  cell->scoreLabel.reset(cellText(name + "Score", root->transform(), width - 118, 110, TextAnchor::MiddleRight, text));
  cell->rectTRN.reset(root);
  return cell;
}

void registerCellTemplate() {
  // Runs for each board built, so a template that is already registered is kept.
  if (Resources::hasTemplate(kCellTemplate)) return;
  Resources::registerTemplate(kCellTemplate, [](Engine&, Transform* parent) -> SceneObject* {
    if (!parent) return nullptr;
    return &makeCell(*parent, "LeaderboardRow", kRowColor, kText)->object();
  });
}

// Plain pointers to the parts a caller still needs: the script to link to its controller, the
// panel to show or hide.
struct Board {
  LeaderBoardScript* script;
  UiRect* panel;
};

// A board panel anchored at the top of `parent`, hidden until a climb shows it.
Board buildBoard(const std::string& name, Transform& parent, Vec2 position) {
  registerCellTemplate();
  const float viewHeight = kRow * kVisibleRows * kBoardScale;
  Image* panel = Ui::createImage(name, parent, "rounded_rect_24", kPanel);
  panel->type = ImageType::Sliced;
  // With 28-unit rows the view is 28 * 5 * 1.4 = 196 high, and the header and margins bring the
  // panel to 262.
  rect(panel->rectTransform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, position, {kPanelWidth, viewHeight + kHeader + 16});
  auto* board = panel->object().addComponent<LeaderBoardScript>();
  // The script gets the template's name, not an object, so the name must match the one registered
  // above.
  board->prefab = kCellTemplate;
  board->container.reset(&panel->object());

  TextLabel* title = Localize(Ui::createLabel(name + "Title", panel->transform(), "", 34, Color::hex(0xFFC93C)),
                              "Leaderboard", "Leaderboard");
  title->wrap = false;
  title->raycastTarget = false;
  title->alignment = TextAnchor::MiddleLeft;
  rect(title->rectTransform(), {0, 1}, {0, 1}, {0, 1}, {24, -6}, {560, kHeader - 8});

  Button* edit = Ui::createButton(name + "EditNameButton", panel->transform(), "", Color::hex(0x2E86DE), "pill");
  edit->object().getComponent<Image>()->type = ImageType::Sliced;
  rect(edit->object().getComponent<UiRect>(), {1, 1}, {1, 1}, {1, 1}, {-16, -8}, {330, kHeader - 12});
  TextLabel* editText = Localize(edit->object().getComponentInChildren<TextLabel>(), "EditName", "Change name");
  editText->rectTransform()->setOffsetMin({18, 4});
  editText->rectTransform()->setOffsetMax({-18, -4});
  editText->minSize = 14;
  editText->maxSize = 30;
  board->editButton.reset(edit->object().addComponent<WidgetAnimator>());

  // The rows scroll inside a clipped view; the board's own units are scaled up to the canvas.
  UiRect* view = rect(Ui::createWidget(name + "View", panel->transform()), {0, 0}, {1, 0}, {0.5f, 0}, {0, 8},
                      {-32, viewHeight});
  view->object().addComponent<RectMask>();
  // One row taller than the view and shifted down by that row, so the lowest row starts out
  // clipped. The offset is in canvas units, hence the scale factor, while the size is in board
  // units.
  UiRect* content = rect(Ui::createWidget(name + "Content", view->transform()), {0, 0}, {0, 0}, {0, 0},
                         {0, -kRow * kBoardScale}, {(kPanelWidth - 32) / kBoardScale, kRow * (kVisibleRows + 1)});
  content->transform().setLocalScale({kBoardScale, kBoardScale, 1});
  // Zero height is enough, since template rows anchor to the bottom of their parent and set their
  // own height.
  UiRect* list = rect(Ui::createWidget(name + "List", content->transform()), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
  board->parent.reset(list);

  // A sibling of the list, not a child, so the player's row can move independently of the other
  // rows.
  LeaderboardCell* mine = makeCell(content->transform(), name + "MyRow", kMyRow, kDark);
  // The gap the three rows below the player's old place leave.
  mine->pos = {0, kRow * 3};
  // Three rows up in the content, less the hidden one, is two rows above the view's bottom: the
  // middle of five.
  mine->rectTRN->setAnchoredPosition(mine->pos);
  // The player has no country: no flag on their row.
  mine->flag->setEnabled(false);
  board->myCell.reset(mine);
  board->cellAnim.reset(mine->object().addComponent<WidgetAnimator>());

  // The name editor: a field over the player's name, opened by the edit button, kept on Return.
  auto* editor = panel->object().addComponent<EditNameScript>();
  editor->userLabel = mine->nameLabel;
  Image* fieldBack = Ui::createImage(name + "NameField", mine->object().transform(), "rounded_rect_10", Color::white());
  fieldBack->type = ImageType::Sliced;
  // Starts 4 units left of the name label, so the field covers the beginning of the name.
  rect(fieldBack->rectTransform(), {0, 0}, {0, 1}, {0, 0.5f}, {132, 0}, {260, -2});
  auto* field = fieldBack->object().addComponent<TextInput>();
  TextLabel* typed = cellText(name + "NameText", fieldBack->transform(), 6, 248, TextAnchor::MiddleLeft, kDark);
  TextLabel* hint = Localize(cellText(name + "NameHint", fieldBack->transform(), 6, 248, TextAnchor::MiddleLeft,
                                      Color::hex(0x8A94A6)), "EnterName", "Your name", false);
  field->textComponent.reset(typed);
  field->placeholder.reset(hint);
  editor->field.reset(field);
  // The delegates hold a bare pointer to the editor, which sits on the same panel as the button
  // and field that call it.
  edit->onClick += Delegate<void()>::bind<&EditNameScript::StartEdit>(editor);
  field->onEndEdit += Delegate<void(const std::string&)>::bind<&EditNameScript::EndEdit>(editor);

  TextLabel* offline = Localize(Ui::createLabel(name + "NoConnection", panel->transform(), "", 40, kText),
                                "NoConnection", "No connection");
  offline->wrap = false;
  offline->raycastTarget = false;
  offline->rectTransform()->stretchToParent();
  // Keeps the message below the header, leaving the title and edit button uncovered.
  offline->rectTransform()->setOffsetMax({0, -kHeader});
  offline->object().setActive(false);
  board->noConnection.reset(&offline->object());

  // Here the burst only emits a trace event.
  board->starParty = [] { Trace::emit("leaderboard_burst"); };
  return {board, panel->rectTransform()};
}

// Shows and hides the example screen with the "l" key (not while a text field has the keys).
class LeaderboardExampleKey : public Component {
 public:
  Ref<LeaderBoardExampleScreen> screen;

 protected:
  void onUpdate() override {
    LeaderBoardExampleScreen* s = screen.get();
    if (!s || TextInput::focusedField() || !Input::keyDown("k")) return;
    if (s->active) s->Hide();
    else s->Show();
  }
};

}  // namespace

void buildLeaderboardPanel(Transform& screenRoot, Transform& container) {
  Board b = buildBoard("CompletedLeaderboard", container, {0, -12});
  b.panel->object().setActive(false);
  // Placed on the screen root, not on the panel, which starts out inactive.
  auto* climb = screenRoot.object().addComponent<LevelClimbScript>();
  climb->leaderBoard.reset(b.script);
  climb->onClimb = [](const LeaderBoardScript& board) {
    Trace::emit("leaderboard_climb", {{"fromScore", board.fromScore}, {"toScore", board.toScore},
                                      {"fromRank", board.fromRank}, {"toRank", board.toRank}, {"rows", board.list.size()}});
  };
}

void buildLeaderboardExampleScreen(Transform& parent) {
  UiRect* root = Ui::createWidget("LeaderBoardExampleScreen", parent);
  root->stretchToParent();
  UiRect* container = Ui::createWidget("LeaderBoardExampleScreenContainer", root->transform());
  container->stretchToParent();
  Image* fade = Ui::createImage("LeaderBoardExampleFade", container->transform(), "white", Color::hex(0x0B1020, 0.7f));
  fade->rectTransform()->stretchToParent();
  auto* screen = root->object().addComponent<LeaderBoardExampleScreen>();
  screen->container.reset(&container->object());
  Board b = buildBoard("ExampleLeaderboard", container->transform(), {0, -600});
  screen->leaderBoard.reset(b.script);
  // The key handler sits on the root, outside the container handed to the screen, so hiding the
  // container does not stop its updates.
  root->object().addComponent<LeaderboardExampleKey>()->screen.reset(screen);
}

}  // namespace roadvex::app
