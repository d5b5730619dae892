/*
 * Holds the account pages' interface strings as constexpr ThreeLanguageText values. Each value
 * gives English, French and Spanish wordings, in that order. Because they are inline constexpr in
 * a header, every including file shares one definition, and the pages can pass them directly to
 * LocalizedText and AccountFormParts. A new string needs all three wordings, in the same order as
 * the other entries.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::AccountTexts {

// Title of the password-recovery page header, drawn in the display title style.
inline constexpr ThreeLanguageText helloAgain{"Hello Again!", "Re-bonjour !", "¡Hola de nuevo!"};
inline constexpr ThreeLanguageText welcomeBack{"Welcome back, we miss you.", "Bon retour, vous nous avez manqué.",
                                               "Bienvenido de nuevo, te echábamos de menos."};
// Placeholder of the recovery page's e-mail field.
inline constexpr ThreeLanguageText enterEmail{"Please, enter your email", "Veuillez saisir votre e-mail",
                                              "Por favor, introduce tu correo"};
inline constexpr ThreeLanguageText enterPassword{"Please, enter your password", "Veuillez saisir votre mot de passe",
                                                 "Por favor, introduce tu contraseña"};
inline constexpr ThreeLanguageText resetPassword{"Reset password", "Réinitialiser le mot de passe",
                                                 "Restablecer contraseña"};
// Grey first line of every provider tile. The tile shrinks its font until both this line and the
// provider line fit.
inline constexpr ThreeLanguageText signIn{"Sign In", "Se connecter", "Iniciar sesión"};
inline constexpr ThreeLanguageText signUpWithEmail{"Sign up with Email", "S'inscrire avec un e-mail",
                                                   "Registrarse con correo"};
inline constexpr ThreeLanguageText orSeparator{"OR", "OU", "O"};
// Second lines of the provider tiles, one per provider. SigninButton picks one by provider and
// draws no tile text for any other provider. The x.com wording goes with the twitter provider
// value.
inline constexpr ThreeLanguageText withGoogle{"With Google", "Avec Google", "Con Google"};
inline constexpr ThreeLanguageText withDiscord{"With Discord", "Avec Discord", "Con Discord"};
inline constexpr ThreeLanguageText withX{"With x.com", "Avec x.com", "Con x.com"};
inline constexpr ThreeLanguageText withLinkedIn{"With LinkedIn", "Avec LinkedIn", "Con LinkedIn"};
inline constexpr ThreeLanguageText withFacebook{"With Facebook", "Avec Facebook", "Con Facebook"};

// Title of the registration form header.
inline constexpr ThreeLanguageText registerTitle{"Register", "Inscription", "Registro"};
// Subtitle under the registration title, drawn in the heading2 subtitle style.
inline constexpr ThreeLanguageText createNewAccount{"Create your new account.", "Créez votre nouveau compte.",
                                                    "Crea tu nueva cuenta."};
// Label beside the terms switch. It wraps inside a 200-pixel-wide text view, so a longer
// translation adds lines rather than widening the row.
inline constexpr ThreeLanguageText acceptTerms{"I accept the Terms of Service as well as the Privacy Policy",
                                               "J'accepte les Conditions d'utilisation ainsi que la Politique de "
                                               "confidentialité",
                                               "Acepto los Términos del servicio y la Política de privacidad"};
// Label of the button that the terms switch gates.
inline constexpr ThreeLanguageText createAccount{"Create Account", "Créer le compte", "Crear cuenta"};

// Subtitle of the recovery page, drawn in the large subtitle style.
inline constexpr ThreeLanguageText enterEmailToReset{"Please, enter your email to reset your password.",
                                                     "Veuillez saisir votre e-mail pour réinitialiser votre mot de passe.",
                                                     "Por favor, introduce tu correo para restablecer tu contraseña."};
// Label of the recovery page's button.
inline constexpr ThreeLanguageText recoverPassword{"Recover Password", "Récupérer le mot de passe",
                                                   "Recuperar contraseña"};
// Title of the new-password page, which has no subtitle.
inline constexpr ThreeLanguageText updatePassword{"Update password", "Modifier le mot de passe",
                                                  "Actualizar contraseña"};
// Placeholders of the new-password page's two fields. Both fields are created with the same icon
// and the same flag.
inline constexpr ThreeLanguageText enterNewPassword{"Enter your password", "Saisissez votre mot de passe",
                                                    "Introduce tu contraseña"};
inline constexpr ThreeLanguageText confirmPassword{"Confirm your password", "Confirmez votre mot de passe",
                                                   "Confirma tu contraseña"};
// Label of the button that compares the two password fields before sending anything.
inline constexpr ThreeLanguageText changePassword{"Change password", "Changer le mot de passe", "Cambiar contraseña"};
// Shown in the notice when the two password fields differ; no request is sent in that case.
inline constexpr ThreeLanguageText passwordsMustMatch{"Both password have to match",
                                                      "Les deux mots de passe doivent être identiques",
                                                      "Ambas contraseñas deben coincidir"};

inline constexpr ThreeLanguageText changeDisplayName{"Change your display name", "Modifier votre nom d'affichage",
                                                     "Cambia tu nombre visible"};
inline constexpr ThreeLanguageText enterDisplayName{"Enter your display name", "Saisissez votre nom d'affichage",
                                                    "Introduce tu nombre visible"};
inline constexpr ThreeLanguageText changeEmail{"Change your email", "Modifier votre e-mail", "Cambia tu correo"};
inline constexpr ThreeLanguageText enterYourEmail{"Enter your email", "Saisissez votre e-mail", "Introduce tu correo"};
inline constexpr ThreeLanguageText changeYourPassword{"Change your password", "Modifier votre mot de passe",
                                                      "Cambia tu contraseña"};
// Ends with a spaced colon so the value can be appended directly.
inline constexpr ThreeLanguageText lastSignInAt{"Last sign in at : ", "Dernière connexion le : ",
                                                "Último inicio de sesión el : "};
inline constexpr ThreeLanguageText currency{"Currency", "Devise", "Moneda"};

}  // namespace zt::AccountTexts
