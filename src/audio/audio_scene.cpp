/*
 * Assembles a level's sound objects in the engine's scene and ties star bursts to interface
 * elements that already exist. BuildSceneAudio creates the managers first, then the play audio,
 * and then looks up the completed screen and the leaderboards. Where one of those is absent, its
 * burst is left out and the rest is still built. AddStarParty makes the burst for both uses.
 */
#include "audio/audio_scene.hpp"

#include "audio/audio_manager.hpp"
#include "audio/audio_manager_test.hpp"
#include "audio/car_feedback.hpp"
#include "audio/effect_manager.hpp"
#include "audio/game_feedback.hpp"
#include "audio/game_sounds.hpp"
#include "audio/music_player.hpp"
#include "audio/star_party.hpp"
#include "game/zel_game_manager.hpp"
#include "leaderboard/leader_board_script.hpp"
#include "leaderboard/leaderboard_cell.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/ui/ui.hpp"
#include "ui/level_end_screens.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Searches depth first and tests the root itself, so the first match in child order wins; null
// when no name matches.
Transform* findInSubtree(Transform& root, const std::string& name) {
  if (root.object().name() == name) return &root;
  for (int i = 0; i < root.childCount(); ++i)
    if (Transform* t = findInSubtree(*root.child(i), name)) return t;
  return nullptr;
}

void buildManagers(Engine& engine, Transform* managersRoot) {
  SceneObject* audio = engine.createObject("AudioManager", managersRoot);
  auto* manager = audio->addComponent<AudioManager>();
  SceneObject* templateObject = engine.createObject("AudioSourceTemplate", &audio->transform());
  auto* templateSource = templateObject->addComponent<AudioSource>();
  templateSource->group = AudioMixer::kSfx;
  manager->_audioSource.reset(templateSource);

  SceneObject* effects = engine.createObject("EffectManager", managersRoot);
  effects->addComponent<EffectManager>();
  // The systems go directly under the EffectManager's own object, because its set-up looks only at
  // direct children.
  BuildPartyEffectSystems(effects->transform());
}

void buildPlayAudio(Engine& engine) {
  SceneObject* o = engine.createObject("GameAudio");
  auto* sounds = o->addComponent<GameSounds>();
  // Must come before the bench code below, which copies the loaded effects.
  sounds->LoadEffects();
  o->addComponent<CarFeedbackWatcher>();
  o->addComponent<GameFeedback>();
  o->addComponent<MusicPlayer>()->Build();
#ifndef NDEBUG
  auto* bench = o->addComponent<AudioManagerTest>();
  bench->looping = std::dynamic_pointer_cast<LoopingSoundEffect>(sounds->engineLoop);
  // The cast filters the list: an effect that is null or not a one-shot is not added to the bench.
  for (const auto& e : {sounds->hitEnemy, sounds->wreck, sounds->trafficBump, sounds->obstacleKnock, sounds->coin})
    if (auto shot = std::dynamic_pointer_cast<OneShotSoundEffect>(e)) bench->oneShotEffects.push_back(shot);
#endif
}

void buildCompletedStars(Engine& engine) {
  auto* screen = engine.findComponent<LevelCompletedScreen>(true);
  if (!screen) return;
  // The burst goes inside the screen's container when there is one, otherwise under the screen
  // itself.
  SceneObject* container = screen->container.get();
  Transform& parent = container ? container->transform() : screen->transform();
  Transform* around = findInSubtree(parent, "CompletedStar1");
  // The card is the fallback when the star is not found; with neither, no burst is made.
  if (!around) around = findInSubtree(parent, "CompletedCard");
  if (around) AddStarParty(parent, *around, true);
}
}  // namespace

StarParty* AddStarParty(Transform& parent, Transform& partyRect, bool playOnEnable) {
  UiRect* root = Ui::createWidget("StarParty", parent);
  root->stretchToParent();
  auto* party = root->object().addComponent<StarParty>();
  party->partyTRN.reset(partyRect.object().getComponent<UiRect>());
  party->playOnEnable = playOnEnable;
  auto effect = LoadSoundEffect("StarBurst");
  auto* source = root->object().addComponent<AudioSource>();
  // An effect without clips leaves the source without one instead of reading from an empty list.
  source->clip = effect->clips.empty() ? nullptr : effect->clips.front();
  source->volume = effect->maxVolume;
  source->soundName = effect->name;
  party->audioSource.reset(source);
  return party;
}

void WireLeaderboardBursts(Engine& engine) {
  for (LeaderBoardScript* board : engine.findComponents<LeaderBoardScript>(true)) {
    if (!board->object().getComponent<UiRect>()) continue;
    // Beside the board rather than inside it, so that its row mask does not clip the stars.
    Transform* parent = board->transform().parent();
    StarParty* party = AddStarParty(parent ? *parent : board->transform(), board->transform(), false);
    // The earlier callback is captured by value and run first, so wiring adds to it. Wiring the
    // same board twice would therefore chain two bursts. Refs are captured because the callback
    // may outlive the party or the board.
    board->starParty = [before = board->starParty, partyRef = Ref<StarParty>(party), boardRef = Ref<LeaderBoardScript>(board)] {
      if (before) before();
      StarParty* p = partyRef.get();
      LeaderBoardScript* b = boardRef.get();
      if (!p || !b) return;
      // The player's cell is looked up at each burst, since it can differ from one climb to the
      // next. Without a cell or its rectangle, the burst keeps its last target, at first the whole
      // board.
      if (LeaderboardCell* cell = b->myCell.get())
        if (UiRect* row = cell->object().getComponent<UiRect>()) p->partyTRN.reset(row);
      p->Show();
    };
  }
}

void BuildSceneAudio(Engine& engine) {
  auto* gameManager = engine.findComponent<ZelGameManager>(true);
  // Without a game manager or a managers root, the managers are created with a null parent.
  SceneObject* root = gameManager ? gameManager->managersRoot.get() : nullptr;
  buildManagers(engine, root ? &root->transform() : nullptr);
  buildPlayAudio(engine);
  buildCompletedStars(engine);
  WireLeaderboardBursts(engine);
}

}  // namespace Kelvaro::Roadvex
