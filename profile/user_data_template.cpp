/*
 * Defines how a profile object is put together. The returned template holds a callback that tags
 * the object it is given, adds a sound player, hangs the coin, level and experience displays under
 * it as child objects, and finally adds the UserData component with pointers to the labels and bar
 * just made. The config is captured by value, so the callback reads its own copy however late it
 * runs.
 */
#include "profile/user_data_template.hpp"

#include "platform/engine/render_components.hpp"

namespace slots {
namespace {

// The reference points at the component now on the object, so callers can keep its address. At the
// default character size a 16-point label is 16 × 0.1 × 0.1 = 0.16 world units.
eng::TextLabel& AddLabel(eng::GameObject& go, int fontSize, const UserDataTemplateConfig& config) {
  auto& label = go.AddComponent<eng::TextLabel>();
  label.fontSize = fontSize;
  label.characterSize = config.labelCharacterSize;
  label.sortingOrder = config.labelSortingOrder;
  if (config.boldLabels) label.fontStyle = eng::FontStyle::Bold;
  label.anchor = eng::TextAnchor::MiddleCenter;
  label.alignment = eng::TextAlignment::Center;
  return label;
}

}  // namespace

eng::Template UserDataTemplate(UserDataTemplateConfig config) {
  return eng::Template{kUserDataTemplateName, [config](eng::GameObject& go) {
    eng::Engine& engine = go.engine();
    go.tag = kPlayerTag;

    auto& sound = go.AddComponent<eng::AudioSource>();
    sound.playOnAwake = false;
    sound.loop = true;

    eng::GameObject& coinInfo = engine.CreateGameObject("CoinInfo", &go.transform());
    coinInfo.transform().SetLocalPosition(config.coinInfoPosition);
    auto& coinText = AddLabel(coinInfo, 16, config);

    eng::GameObject& levelInfo = engine.CreateGameObject("LevelInfo", &go.transform());
    levelInfo.transform().SetLocalPosition(config.levelInfoPosition);
    auto& levelText = AddLabel(levelInfo, 16, config);

    eng::GameObject& expInfo = engine.CreateGameObject("ExpInfo", &go.transform());
    expInfo.transform().SetLocalPosition(config.expInfoPosition);
    auto& expText = AddLabel(expInfo, 11, config);
    eng::GameObject& bar = engine.CreateGameObject("ExpBar", &expInfo.transform());
    // The strip grows rightwards from here, so a full bar runs from -0.42 to +0.42, centred on
    // ExpInfo.
    bar.transform().SetLocalPosition({-0.42f, -0.14f, 0});
    // Zero x scale means an empty fill; half full would be 21.
    bar.transform().SetLocalScale({0, 1, 1});
    auto& expBar = bar.AddComponent<eng::SpriteRenderer>();
    // A 0.02-unit wide strip: at full scale (42) it spans the 0.84-unit bar.
    expBar.sprite = eng::Sprite(config.expBarSprite, {0.02f, 0.06f}, {0, 0.5f});
    expBar.sortingOrder = config.labelSortingOrder + 1;
    // The empty bar behind the fill, at the fill's full length.
    eng::GameObject& back = engine.CreateGameObject("ExpBarBack", &expInfo.transform());
    back.transform().SetLocalPosition(bar.transform().localPosition() + eng::Vec3{0, 0, 0.01f});
    auto& backBar = back.AddComponent<eng::SpriteRenderer>();
    backBar.sprite = eng::Sprite(config.expBarBackSprite, {0.02f * 42, 0.06f}, {0, 0.5f});
    backBar.sortingOrder = config.labelSortingOrder;

    // Comes last because it takes raw pointers to components that must already exist; the child
    // objects keep owning them.
    auto& profile = go.AddComponent<UserData>();
    profile.coinText = &coinText;
    profile.levelText = &levelText;
    profile.expText = &expText;
    profile.expBar = &expBar;
    profile.audioInfo = config.audioInfo;
    profile.notifications = config.notifications;
  }};
}

}  // namespace slots
