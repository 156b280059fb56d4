// Programs elsewhere that follow and tune the receiver through this one
// (the network server, which stands above the core and installs itself
// here).  The core calls it from its waits and key loops; with none
// installed, nothing changes.
#pragma once

namespace rcv {

struct ProgramState;

class RemoteControl {
 public:
  virtual ~RemoteControl() = default;
  // Starts serving, once the main screen is up.
  virtual void Start(ProgramState& s) = 0;
  // Runs with every servicing of events: answers what needs nothing from
  // the receiver, notes the sets for the foreground, refuses them while a
  // prompt is open.  Never waits.
  virtual void Serve(ProgramState& s) = 0;
  // A set waits for the foreground: it ends a seek as a key does.
  virtual bool SetWaiting() const = 0;
  // Carries out the sets waiting, in order, at a key loop.
  virtual void RunSets(ProgramState& s) = 0;
};

}  // namespace rcv
