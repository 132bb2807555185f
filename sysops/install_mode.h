#pragma once
// The edition being installed. Wherever a name depends on the edition, Client selects the client
// name and every other value (Server or a mode never chosen) the server name.
enum InstallMode : int { Unset = 0, Client = 1, Server = 2 };
