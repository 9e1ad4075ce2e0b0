#pragma once

// The game's reports to the usage-analytics service; texts are UTF-8. Each does
// nothing (logged) until SDKUtil::initUtil started the service.
void tongjiStartLevel(const char* level);
void tongjiFinishLevel(const char* level);
void tongjiFailLevel(const char* level);
void tongjiEvent(const char* eventId, const char* label);
// Reports eventId once per install, labelled prefix + the "renshu" text of
// "xml/words.xml"; the settings bool onceKey remembers it was sent.
void tongjiEventOnce(const char* eventId, const char* prefix, const char* onceKey);
