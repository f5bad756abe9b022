// The main window's menu bar. Entries are laid out in the order the user knows them; commands whose
// windows live with the documents go through the document windows the program hands over.

#include "TFrm_Exchange.h"

#include "IDocumentWindows.h"
#include "ProgramServices.h"
#include "Unit_DataModule.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

void TFrm_Exchange::CreateMenuBar()
{
    m_menuDocuments = menuBar()->addMenu(u"  Документы    "_s);
    m_menuCreate = m_menuDocuments->addMenu(u"Создать и отправить"_s);
    E2 = m_menuCreate->addAction(u"УПД - Приказ ФНС России от «19» декабря 2018 г. № ММВ-7-15/820"_s);
    E2->setObjectName(u"E2"_s);
    connect(E2, &QAction::triggered, this, &TFrm_Exchange::CreateUtd2020Click);
    // The newer order's entry opens the same window; it stays out of sight until its format is written.
    E3 = m_menuCreate->addAction(u"УПД - Приказ ФНС России от «19» декабря 2023 г. № ЕД-7-26/970@"_s);
    E3->setObjectName(u"E3"_s);
    E3->setVisible(false);
    connect(E3, &QAction::triggered, this, &TFrm_Exchange::CreateUtd2020Click);
    connect(m_menuCreate, &QMenu::aboutToShow, this, [this] {
        E2->setEnabled(m_documents != nullptr);
        E3->setEnabled(m_documents != nullptr);
        N37->setEnabled(m_documents != nullptr);
    });
    CreateCommandEntries();
    CreateServiceEntries();
}

void TFrm_Exchange::CreateUtd2020Click()
{
    if (m_documents)
        m_documents->ShowUtdCreate();
}

void TFrm_Exchange::CreateActsAndWaybillsClick()
{
    if (!m_documents || !m_program.Awp.CheckAWP_Run(m_program.Notices))
        return;
    m_documents->ShowPrimeDocsCreate();
}
