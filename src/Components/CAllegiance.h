/*
 * Carries a side from an argument record into a component that only stores it: frames and beats do
 * nothing here.
 */
#pragma once

#include "Components/ArgList.h"
#include "Components/Component.h"

// Sides: 0 the player's side, 1 enemies, 2 spawn points.
enum AllegianceSide : int32_t { ALLEGIANCE_PLAYER = 0, ALLEGIANCE_ENEMY = 1, ALLEGIANCE_SPAWN_POINT = 2 };

class CAllegianceArgList : public ArgList {
 public:
  // Selects the factory's row when a component is created from the record alone.
  ComponentType GetType() const override { return CT_ALLEGIANCE; }
  int32_t allegiance = ALLEGIANCE_PLAYER;
};

class CAllegiance : public Component {
 public:
  // The side stays the player's until Init or SetAllegiance runs; creation through the manager
  // doesn't call Init.
  CAllegiance(Composite* owner, uint32_t id) : Component(owner, id) {}

  int Init(const ArgList* record) override;
  ComponentType GetType() const override { return CT_ALLEGIANCE; }
  void Update(float) override {}
  void OnBeat(float) override {}

  int32_t GetAllegiance() const { return m_allegiance; }
  void SetAllegiance(int32_t side) { m_allegiance = side; }

 private:
  int32_t m_allegiance = ALLEGIANCE_PLAYER;
};
