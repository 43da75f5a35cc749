// One physics update of a busy room: N bodies in an active room of 64 walls
// and 4 closed links, two links to each of two neighbouring rooms (so three
// rooms are simulated). Every body is tested against every wall and link of
// its room, and every pair of bodies once, so the time grows with N^2.
// Reported in microseconds per update for N = 50 .. 800.
//   bench_physics [benchmark flags]

#include <benchmark/benchmark.h>

#include "Factory/ComponentManager.h"
#include "Factory/StandardComponentFactory.h"
#include "physics/CNewtonian.h"
#include "physics/PhysicsManager.h"

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using physics::Vec3;

constexpr float kPi = 3.14159265f;
constexpr int kSides = 68;  // 64 walls and 4 links
constexpr float kRadius = 100.0f;
constexpr int kRestartFrames = 120;

Vec3 Corner(int k) {
  const float angle = 2.0f * kPi * static_cast<float>(k) / kSides;
  return {kRadius * std::cos(angle), 0.0f, kRadius * std::sin(angle)};
}

// Counter-clockwise corners, so every side's normal points inward.
void BuildRooms(PhysicsRoom& room, PhysicsRoom& east, PhysicsRoom& west) {
  for (int k = 0; k < kSides; ++k) {
    const Vec3 a = Corner(k);
    const Vec3 b = Corner(k + 1);
    if (k % 17 == 0) {
      PhysicsRoom* to = k < kSides / 2 ? &east : &west;
      room.GetLinks().emplace_back(a.x, a.y, a.z, b.x, b.y, b.z, &room, to, false);
    } else {
      room.GetWalls().emplace_back(WALL_SEGMENT, a.x, a.y, a.z, b.x, b.y, b.z);
    }
  }
  for (PhysicsRoom* neighbour : {&east, &west}) {
    for (int k = 0; k < 16; ++k) {
      const Vec3 a = Corner(k * 4) * 0.5f;
      const Vec3 b = Corner(k * 4 + 4) * 0.5f;
      neighbour->GetWalls().emplace_back(WALL_SEGMENT, a.x, a.y, a.z, b.x, b.y, b.z);
    }
  }
}

void BM_PhysicsUpdate(benchmark::State& state) {
  ComponentManager::CreateInstance()->Init(std::make_unique<StandardComponentFactory>());
  PhysicsManager* physics = PhysicsManager::CreateInstance();
  physics->Init();
  PhysicsRoom room, east, west;
  BuildRooms(room, east, west);
  physics->AddRoom(&room);
  physics->AddRoom(&east);
  physics->AddRoom(&west);
  physics->SetActiveRoom(0);

  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto count = static_cast<int>(state.range(0));
  std::vector<std::pair<CNewtonian*, CNewtonianArgList>> bodies;
  for (int i = 0; i < count; ++i) {
    const float where = 2.0f * kPi * unit(random);
    const float heading = 2.0f * kPi * unit(random);
    const float distance = 80.0f * std::sqrt(unit(random));
    CNewtonianArgList record;
    record.position = {distance * std::cos(where), 0.0f, distance * std::sin(where)};
    record.velocity = {5.0f * std::cos(heading), 0.0f, 5.0f * std::sin(heading)};
    record.mass = 100.0f;
    record.room = 0;
    bodies.emplace_back(static_cast<CNewtonian*>(physics->CreateComponent(&record)), record);
  }

  // Every two seconds of game time the bodies start over, so that they stay
  // spread over the room instead of gathering at the walls.
  int frame = 0;
  for (auto _ : state) {
    physics->Update(1.0f / 60.0f);
    if (++frame % kRestartFrames != 0) continue;
    state.PauseTiming();
    for (auto& [body, record] : bodies) {
      body->SetPosition(record.position);
      body->SetVelocity(record.velocity);
    }
    state.ResumeTiming();
  }
  state.SetComplexityN(count);

  ComponentManager::GetInstance()->DestroyAll();
  physics->Shutdown();
  PhysicsManager::DeleteInstance();
  ComponentManager::DeleteInstance();
}

BENCHMARK(BM_PhysicsUpdate)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(400)
    ->Arg(500)
    ->Arg(600)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNSquared);

}  // namespace

BENCHMARK_MAIN();
