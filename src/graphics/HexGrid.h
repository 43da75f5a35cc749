#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GraphicsManager;

// The hexagon grid show: a field of flat hexagon tiles laid out one by one,
// each popping up on its own, with the camera locked on the field; four
// random tiles blink every two seconds; a clear removes the tiles one by one,
// newest first. The tiles are graphics components of the mesh "hexagon",
// held by name, so a tile destroyed elsewhere is simply not found.
class HexGrid {
 public:
  enum class State : int32_t { Idle = 0, Building = 1, Clearing = 2, Blinking = 3 };

  explicit HexGrid(GraphicsManager& manager) : m_manager(manager) {}

  // A field of targetCount tiles, one every stepTime seconds. A count below
  // 1 does nothing; a field already there is destroyed first.
  void DoHexGrid(float stepTime, int32_t targetCount);
  // Removes the tiles, one every stepTime seconds. No tiles: nothing.
  void ClearHexGrid(float stepTime);
  // The frame step (the graphics manager's update).
  void UpdateHexGrid(float dt);
  // Destroys every tile at once (a new field, the manager's shut-down).
  void DestroyTiles();

  State GetState() const { return m_state; }
  const std::vector<std::string>& GetTiles() const { return m_tiles; }

 private:
  // Makes the next tile; false when it can't be made.
  bool AddHexCell();
  void StepBuilding(float q);
  void StepClearing(float q);
  void Blink();
  void SetNewestScale(float scale);

  GraphicsManager& m_manager;
  float m_timer = 0.0f;
  float m_stepTime = 0.0f;
  int32_t m_targetCount = 0;
  State m_state = State::Idle;
  int32_t m_row = 1;
  int32_t m_column = 0;
  std::array<std::string, 4> m_hidden;
  std::vector<std::string> m_tiles;  // registry names, in creation order
};
