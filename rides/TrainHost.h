#pragma once
// What the trains of a ride read from the view that rides them, and the sound source a train moves.
// The ride view implements TrainHost; runs without a window (tests, ridesim) use the defaults or an
// object of their own, so that the train simulation needs no display, device or sound engine.

#include <memory>

#include "platform/gfx/D3DX8Math.h"

class CD3DEnvironment;
class CTrain;

// A train's 3D sound source. Positions and velocities are deferred settings that the frame commits
// once for all trains.
class TrainSoundSource {
 public:
  virtual ~TrainSoundSource() = default;
  // The source's position (world units) and velocity: the car's direction of travel in the world
  // times the train's speed.
  virtual void SetDeferredPositionAndVelocity(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity) = 0;
};

class TrainHost {
 public:
  virtual ~TrainHost() = default;
  // The view's simulation speed factor (1.0 is real time).
  virtual float SpeedFactor() const { return 1.0f; }
  // The options "Only One Train Visible" and "Only One Car Visible".
  virtual int OneTrainVisible() const { return 0; }
  virtual int OneCarVisible() const { return 0; }
  // The environment whose texture table holds the signal slots and which draws the cars; null when
  // nothing is drawn.
  virtual CD3DEnvironment* Environment() const { return nullptr; }
  // A sound source for a new train, or null when sound effects are off or the source cannot be made
  // (the train then runs silent).
  virtual std::unique_ptr<TrainSoundSource> CreateTrainSound(CTrain&) { return nullptr; }

  // The host of a ride that has none: real time, every option off, nothing drawn, no sound.
  static TrainHost& Default();
};
