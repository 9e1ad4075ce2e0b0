/*
 * Ties one widget's visibility to a pop-up through a guard node that becomes the pop-up's child.
 * attach hides the widget before the guard joins the pop-up; onExit and the destructor both lead
 * to restore, and whichever comes first does the work.
 */
#include "game/core/HiddenWhileOpen.h"

#include "engine/core/Log.h"

HiddenWhileOpen* HiddenWhileOpen::attach(engine::Node* popUp, engine::Node* hidden)
{
    if (popUp == nullptr || hidden == nullptr) {
        engine::log("HiddenWhileOpen: nothing to hide under (pop-up %p, widget %p)", static_cast<void*>(popUp),
            static_cast<void*>(hidden));
        return nullptr;
    }
    HiddenWhileOpen* guard = engine::createAutoreleased<HiddenWhileOpen>();
    if (guard != nullptr) {
        guard->hide(hidden);
        popUp->addChild(guard);
    }
    return guard;
}

HiddenWhileOpen::~HiddenWhileOpen()
{
    restore();
}

void HiddenWhileOpen::hide(engine::Node* hidden)
{
    if (!hidden->isVisible()) {
        return; // hidden by someone else, who shows it again
    }
    hidden->retain();
    _hidden = hidden;
    _hidden->setVisible(false);
}

void HiddenWhileOpen::onExit()
{
    restore();
    Node::onExit();
}

void HiddenWhileOpen::restore()
{
    engine::Node* hidden = _hidden;
    if (hidden == nullptr) {
        return;
    }
    // Cleared before the widget is shown and released, so a second restore, from the destructor
    // after onExit, finds null and cannot release it twice.
    _hidden = nullptr;
    hidden->setVisible(true);
    hidden->release();
}
