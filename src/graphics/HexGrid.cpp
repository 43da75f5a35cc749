/*
 * Runs the tile field as a state machine that UpdateHexGrid steps once a frame. DoHexGrid places
 * the first tile, Building grows the newest one and adds the next, and Blinking follows by itself;
 * ClearHexGrid starts the removal from the back of the list, which ends in Idle. The states share
 * m_timer, the seconds since the current step began, and m_stepTime, which holds the blink
 * interval once building is over.
 */
#include "graphics/HexGrid.h"

#include "core/MersenneTwister.h"
#include "graphics/CGraphics.h"
#include "graphics/GraphicsManager.h"
#include "graphics/PrimitiveMeshes.h"

#include <algorithm>

namespace {

constexpr float kFullScale = 2.0f;
constexpr float kBlinkSeconds = 2.0f;
constexpr float kLockDistance = 35.0f;
const platform::math::Vec3 kLockDirection{0.69f, -0.68f, 0.2f};

}  // namespace

void HexGrid::DoHexGrid(float stepTime, int32_t targetCount) {
  if (targetCount < 1) return;
  // Comes before the new state is set, because it resets the state to Idle.
  DestroyTiles();
  m_stepTime = stepTime;
  m_targetCount = targetCount;
  m_timer = 0.0f;
  m_state = State::Building;
  // The cap limits only the memory taken in advance; a larger field still grows past it.
  m_tiles.reserve(static_cast<size_t>(std::min(targetCount, 4096)));
  m_row = 1;
  m_column = 0;
  if (!AddHexCell()) {
    m_state = State::Idle;
    return;
  }
  m_manager.GetCamera().LockOnComponent(m_tiles.front(), kLockDistance, kLockDirection);
}

void HexGrid::ClearHexGrid(float stepTime) {
  if (m_tiles.empty()) return;
  m_state = State::Clearing;
  m_stepTime = stepTime;
  m_timer = 0.0f;
}

void HexGrid::DestroyTiles() {
  for (const std::string& name : m_tiles) {
    if (CGraphics* tile = m_manager.GraphicsComponents().Get(name)) m_manager.DestroyComponent(tile);
  }
  m_tiles.clear();
  m_hidden = {};
  m_state = State::Idle;
}

bool HexGrid::AddHexCell() {
  CGraphicsArgList record(nullptr, 0, kHexagonMesh, GRAPHICS_STATIC_MESH, DRAW_LIST_MAIN, 1, "default");
  auto* tile = static_cast<CGraphics*>(m_manager.CreateComponent(&record));
  // Kept because m_row moves on to the next cell before this tile is placed.
  const int32_t row = m_row;
  m_row -= 1;
  if (g_Random.NextUInt() % 3 == 0) m_row -= 1;  // a gap
  // With a target of 40 a column ends once the row reaches -5. The first column starts at row 1,
  // later ones at row 0.
  if (m_row <= -(m_targetCount / 8)) {
    ++m_column;
    m_row = 0;
  }
  if (!tile) return false;
  m_tiles.push_back(tile->GetName());
  // Alternate rows are shifted half a tile: the hexagonal packing.
  const float y = 4.0f * static_cast<float>(m_column) + ((row - 1) % 2 == 0 ? 2.0f : 0.0f);
  // Row -1 in column 2 lands at x -4, y 10. Comparing the remainder with 0 works for negative rows
  // too, where an even row gives -1.
  tile->SetPosition({4.0f * static_cast<float>(row), y, 0.0f});
  // Starts at no size; StepBuilding grows it.
  tile->SetScale({0.0f, 0.0f, 1.0f});
  platform::math::Vec4 color;
  tile->SetColor(m_manager.PickPaletteColor(color));
  return true;
}

void HexGrid::SetNewestScale(float scale) {
  if (m_tiles.empty()) return;
  if (CGraphics* tile = m_manager.GraphicsComponents().Get(m_tiles.back())) tile->SetScale({scale, scale, 1.0f});
}

void HexGrid::UpdateHexGrid(float dt) {
  // A step time of 0 or less finishes each step at once.
  const float q = m_stepTime > 0.0f ? std::min(m_timer / m_stepTime, 1.0f) : 1.0f;
  // Moved on after q is taken, so a step that has just begun is first drawn at q 0, while the
  // blink test below already counts this dt.
  m_timer += dt;
  switch (m_state) {
    case State::Building: StepBuilding(q); break;
    case State::Clearing: StepClearing(q); break;
    case State::Blinking:
      if (m_timer >= m_stepTime) Blink();
      break;
    case State::Idle: break;
  }
}

void HexGrid::StepBuilding(float q) {
  if (q < 1.0f) {
    SetNewestScale(kFullScale * q);
    return;
  }
  // The newest tile ends at full size, the last one too. A tile that can't
  // be made ends the field where it is.
  SetNewestScale(kFullScale);
  m_timer = 0.0f;
  if (m_tiles.size() < static_cast<size_t>(m_targetCount) && AddHexCell()) return;
  m_state = State::Blinking;
  m_stepTime = kBlinkSeconds;
}

void HexGrid::StepClearing(float q) {
  if (q < 1.0f) {
    SetNewestScale(kFullScale * (1.0f - q));
    return;
  }
  if (!m_tiles.empty()) {
    if (CGraphics* tile = m_manager.GraphicsComponents().Get(m_tiles.back())) m_manager.DestroyComponent(tile);
    m_tiles.pop_back();
  }
  m_timer = 0.0f;
  if (m_tiles.empty()) {
    m_hidden = {};
    m_state = State::Idle;
  }
}

// Each slot shows the tile it hid and hides a random one.
void HexGrid::Blink() {
  // Slots are handled in turn and picks may coincide, so a later slot can show a tile that an
  // earlier one has just hidden: at most four are hidden at a time.
  for (std::string& slot : m_hidden) {
    if (CGraphics* shown = m_manager.GraphicsComponents().Get(slot)) shown->Show();
    slot.clear();
    if (m_tiles.empty()) continue;
    const std::string& picked = m_tiles[g_Random.NextUInt() % m_tiles.size()];
    if (CGraphics* hidden = m_manager.GraphicsComponents().Get(picked)) hidden->Hide();
    slot = picked;
  }
  m_timer = 0.0f;
}
