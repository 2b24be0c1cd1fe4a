// French texts of the message catalog.

#include <iterator>

#include "i18n/language_tables.h"

namespace {

// Rows of message id and French text. French puts a space before a colon, a question mark and the
// percent sign, so the spaces in "Dossier :" and "{1} %" are part of the spelling. Sizes use the
// French units: with 1,5 filled in, IDS_SIZE_MB reads "1,5 Mo". IDS_WIZARD_FINISH and
// IDS_MSGBOX_OK are both "OK", so a button can be told apart by its id but not by its text. A
// search through the texts should try both apostrophes, since IDS_ERROR_NOX11 and
// IDS_CONFIG_NOTRECORDED use the straight one and texts such as IDS_ACCEPT_CANCEL the curved one.
const CatalogEntry kEntries[] = {
    {"IDS_WIZARD_BACK", "< Retour"},
    {"IDS_WIZARD_NEXT", "Suivant >"},
    {"IDS_WIZARD_FINISH", "OK"},
    {"IDS_WIZARD_CANCEL", "Annuler"},
    {"IDS_ACCEPT_CANCEL", "Voulez-vous vraiment annuler l’installation ?"},
    {"IDS_TITLE_INSTALLER", "Installation de la configuration"},
    {"IDS_PREPARECOPY", "Préparation de la copie..."},
    {"IDS_INSTALL_ERROR", "Erreur d’installation"},
    {"IDS_ERROR_NOSOURCE",
     "Le fichier de distribution qrn5.pkz est introuvable."},
    {"IDS_ERROR_NOTARGET",
     "L’installation des modèles dans le répertoire courant n’est pas prise en "
     "charge."},
    {"IDS_ERROR_NOSPACE",
     "Espace disponible insuffisant dans le répertoire Temp."},
    {"IDS_CHOOSEDIR_FOLDER", "&Dossier :"},
    {"IDS_CHOOSEDIR_TITLE", "Choisir un répertoire"},
    {"IDR_MAINFRAME", "Installation de la configuration"},
    {"IDS_SETUP_EMPTYTARGET",
     "Indiquez un chemin valide vers le répertoire des modèles."},
    {"IDS_INSTALL_FINISH", "Copie terminée."},
    {"IDS_ERROR_DAMAGEDSOURCE",
     "Le fichier de distribution qrn5.pkz est endommagé ou n’est pas destiné à "
     "ce programme d’installation."},
    {"IDS_DEFPRODUCT", "<Produit>"},
    {"IDS_DEFPROVIDER", "<Éditeur>"},
    {"IDS_SUCCESS_FINISH", "Configuration terminée avec succès."},
    {"IDS_SUCCESS_OPENDESCR", "Ouvrir la description du kit de distribution"},
    {"IDS_PROGRESS_START", "Copie des fichiers en cours..."},
    {"IDS_ERROR_FINISH",
     "Une erreur s’est produite pendant l’installation. L’installation a été "
     "annulée. Le répertoire des modèles n’a pas été modifié."},
    {"IDS_CANCEL_FINISH",
     "L’installation a été annulée. Le répertoire des modèles n’a pas été "
     "modifié."},
    {"IDS_BROWSE_SELDIR", "Répertoire sélectionné :"},
    {"IDS_BROWSE_OK", "Choisir"},
    {"IDS_BROWSE_CANCEL", "Annuler"},
    {"IDS_WELCOME_TITLE",
     "Bienvenue dans le programme d’installation du produit"},
    {"IDS_SETUP_EXISTEDTARGET",
     "Le répertoire d’installation contient des fichiers susceptibles d’être "
     "modifiés pendant l’installation. Voulez-vous continuer ?"},
    {"IDS_DESTINATION_PROMPT",
     "Indiquez le chemin du répertoire des modèles. Le programme "
     "d’installation installera les modèles et les fichiers de configuration "
     "dans le répertoire indiqué."},
    {"IDS_TEMPLATE_CATALOG", "Répertoire des modèles :"},
    {"IDS_MSGBOX_YES", "Oui"},
    {"IDS_MSGBOX_NO", "Non"},
    {"IDS_MSGBOX_OK", "OK"},
    {"IDS_ERROR_REASON_NOSPACE", "Espace disque insuffisant. Libérez de l’espace ou choisissez un dossier sur un autre disque, puis réessayez."},
    {"IDS_ERROR_REASON_ACCESS", "Vous n’avez pas l’autorisation d’écrire à cet endroit. Choisissez un dossier qui vous appartient ou demandez à son propriétaire le droit d’écriture, puis réessayez."},
    {"IDS_ERROR_REASON_READONLY", "Le système de fichiers est en lecture seule. Choisissez un dossier sur un disque accessible en écriture, puis réessayez."},
    {"IDS_ERROR_REASON_DAMAGED", "Les données du kit de distribution sont endommagées."},
    {"IDS_ERROR_REASON_BADNAME", "Ce nom de fichier n’est pas autorisé."},
    {"IDS_ERROR_REASON_OTHER", "Impossible d’écrire le fichier."},
    {"IDS_TARGET_NOTDIR", "Ce chemin n’est pas un dossier."},
    {"IDS_TARGET_NOTWRITABLE", "Vous ne pouvez pas créer de fichiers dans ce dossier."},
    {"IDS_TARGET_READONLY", "Ce dossier se trouve sur un système de fichiers en lecture seule."},
    {"IDS_TARGET_NOSPACE", "Il n’y a pas assez d’espace libre sur ce disque pour les modèles."},
    {"IDS_TARGET_OTHERUSER", "Ce dossier appartient à un autre utilisateur. Lancez l’installation en tant que cet utilisateur."},
    {"IDS_TARGET_UNUSABLE", "Ce dossier ne peut pas être utilisé."},
    {"IDS_ERROR_NOTOOLKIT",
     "Ce programme d’installation a besoin de GTK+ 2 pour afficher sa "
     "fenêtre, et GTK+ 2 n’est pas installé. Installez le paquet qui le "
     "fournit : libgtk2.0-0 sous Debian et Ubuntu, gtk2 sous Fedora et "
     "openSUSE. Une installation silencieuse (-S) n’a pas besoin de "
     "fenêtre."},
    {"IDS_ERROR_NOX11",
     "La fenêtre de ce programme d'installation a besoin d'un "
     "affichage X11, et il n'y en a aucun. Sur un bureau Wayland, "
     "XWayland le fournit : installez XWayland ou activez-le dans les "
     "paramètres du bureau. Une installation silencieuse (-S) n'a "
     "pas besoin de fenêtre."},
    {"IDS_PROGRESS_WAITING", "En attente de la fin d’une autre installation dans ce dossier..."},
    {"IDS_WELCOME_TEXT",
     "{1} {2} ({3})."},
    {"IDS_PERCENT",
     "{1} %"},
    {"IDS_ERROR_REASON_DIRINWAY",
     "Un dossier porte le nom d’un fichier à installer. Renommez ou déplacez ce dossier, puis réessayez."},
    {"IDS_ERROR_REASON_FILEINWAY",
     "Un fichier porte le nom d’un dossier à installer. Renommez ou déplacez ce fichier, puis réessayez."},
    {"IDS_ERROR_REASON_NAMETOOLONG",
     "Un nom est trop long pour ce système de fichiers. Choisissez un dossier au chemin plus court ou sur un autre disque, puis réessayez."},
    {"IDS_ERROR_REASON_IOERROR",
     "Le disque a signalé une erreur. Vérifiez le disque ou choisissez un dossier sur un autre disque, puis réessayez."},
    {"IDS_ERROR_REASON_FOREIGNLINK",
     "Un lien symbolique à cet endroit appartient à un autre utilisateur et n’est pas suivi. Demandez à cet utilisateur de le supprimer ou choisissez un autre dossier, puis réessayez."},
    {"IDS_WIZARD_CLOSE",
     "Fermer"},
    {"IDS_PROGRESS_COUNT",
     "Fichier {1} sur {2}"},
    {"IDS_SUMMARY_READY",
     "L’installation est prête à démarrer. Rien n’a encore été modifié."},
    {"IDS_SUMMARY_WRITE",
     "Fichiers à écrire : {1} ({2})"},
    {"IDS_SUMMARY_REPLACE",
     "Dont remplaçant des copies plus anciennes : {1} (les anciennes copies sont conservées jusqu’à la fin de l’installation)"},
    {"IDS_COUNT_KEPT",
     "Fichiers conservés car la copie installée est plus récente : {1}"},
    {"IDS_COUNT_UNCHANGED",
     "Fichiers déjà à jour : {1}"},
    {"IDS_SUMMARY_SPACE",
     "Espace nécessaire : {1}, disponible : {2}"},
    {"IDS_RESULT_WRITTEN",
     "Fichiers écrits : {1}"},
    {"IDS_RESULT_REPLACED",
     "Anciennes copies remplacées : {1}"},
    {"IDS_SIZE_KB",
     "{1} Ko"},
    {"IDS_SIZE_MB",
     "{1} Mo"},
    {"IDS_SIZE_GB",
     "{1} Go"},
    {"IDS_DECIMAL_POINT",
     ","},
    {"IDS_OPEN_FOLDER",
     "Ouvrir le dossier"},
    {"IDS_CONFIG_NOTRECORDED",
     "Les modèles ont été installés, mais la configuration du lanceur n'a pas pu être mise à jour : le lanceur risque de ne pas les trouver."},
};

}  // namespace

// Publishes the French rows. The two initializers are matched to the members of LanguageTexts by
// position, so a change in the order of those members has to be carried into this line and its
// counterparts in the other language files. The count belongs to this table alone: the languages
// do not all have the same number of rows, and the same id can stand at different indexes, so
// neither a count nor an index taken from one language may be used on another. IDS_WIZARD_CLOSE,
// for example, has index 56 here and 53 in the English table. The id is what links the languages.
const LanguageTexts kFrenchTexts = {kEntries, std::size(kEntries)};
