-- The game's flow: the title, then the lobby, the level the player walks
-- into, its boss and the credits, and back to the title; "Quit" on the title
-- ends the game. The last of the start-up scripts: it runs for the whole game.

Game.ensurePlayer()
Game.showPlayer(false)
while true do
  Game.quitToTitle = false
  if Title.run() == "quit" then
    break
  end
  local outcome
  repeat
    local worldType = Lobby.run()
    if worldType then
      outcome = Level.run(worldType)
    end
  until Game.quitToTitle or outcome == "won"
  Game.showPlayer(false)
  if outcome == "won" then
    Credits.run()
    QorWorld.destroyWorld()
  end
end
Game.milestone("quit")
QorScript.quit()
