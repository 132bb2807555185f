# Writes the winget manifest set of PROGRAM into OUTPUT (cmake -P, from quor_winget_after_link):
# the version, installer and default-locale files of one package version. Without URL it only
# removes an older set, which would name another file's checksum.
#   PROGRAM URL ID VERSION NAME PUBLISHER [PUBLISHER_URL] OUTPUT
set(SCHEMA 1.10.0)
set(LOCALE zh-CN)

file(REMOVE_RECURSE ${OUTPUT})
if(NOT URL)
  return()
endif()
file(SHA256 ${PROGRAM} sha256)
string(TOUPPER ${sha256} sha256)

# A YAML single-quoted scalar.
function(yaml out text)
  string(REPLACE "'" "''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()
foreach(item URL ID VERSION NAME PUBLISHER PUBLISHER_URL)
  yaml(Q_${item} "${${item}}")
endforeach()

set(head "# Made by the build of ${NAME} ${VERSION}.\n")
set(package "PackageIdentifier: ${Q_ID}\nPackageVersion: ${Q_VERSION}\n")
set(tail "ManifestVersion: ${SCHEMA}\n")

file(WRITE ${OUTPUT}/${ID}.yaml
"${head}# yaml-language-server: $schema=https://aka.ms/winget-manifest.version.${SCHEMA}.schema.json
${package}DefaultLocale: ${LOCALE}
ManifestType: version
${tail}")

# The switches and codes are the installer's own (README: Command line, Deploying). /D= takes a
# folder below which the product gets its QUOR-RDS folder, and must come last.
file(WRITE ${OUTPUT}/${ID}.installer.yaml
"${head}# yaml-language-server: $schema=https://aka.ms/winget-manifest.installer.${SCHEMA}.schema.json
${package}InstallerType: exe
Scope: machine
InstallModes:
- interactive
- silent
- silentWithProgress
InstallerSwitches:
  Silent: '/S'
  SilentWithProgress: '/PASSIVE'
  InstallLocation: '/D=<INSTALLPATH>'
  Log: '/LOG=<LOGPATH>'
ExpectedReturnCodes:
- InstallerReturnCode: 1602
  ReturnResponse: cancelledByUser
- InstallerReturnCode: 1618
  ReturnResponse: installInProgress
- InstallerReturnCode: 1638
  ReturnResponse: downgrade
UpgradeBehavior: install
ElevationRequirement: elevatesSelf
AppsAndFeaturesEntries:
- DisplayName: ${Q_NAME}
  Publisher: ${Q_PUBLISHER}
  DisplayVersion: ${Q_VERSION}
  ProductCode: ${Q_NAME}
Installers:
- Architecture: x86
  InstallerUrl: ${Q_URL}
  InstallerSha256: ${sha256}
ManifestType: installer
${tail}")

set(publisher_url "")
if(PUBLISHER_URL)
  set(publisher_url "PublisherUrl: ${Q_PUBLISHER_URL}\n")
endif()
file(WRITE ${OUTPUT}/${ID}.locale.${LOCALE}.yaml
"${head}# yaml-language-server: $schema=https://aka.ms/winget-manifest.defaultLocale.${SCHEMA}.schema.json
${package}PackageLocale: ${LOCALE}
Publisher: ${Q_PUBLISHER}
${publisher_url}PackageName: ${Q_NAME}
License: 'Proprietary'
Copyright: '版权所有 © ${PUBLISHER}'
ShortDescription: '远程访问软件：服务端装在被控制的电脑上，客户端装在连接它的电脑上。'
Moniker: 'quor-rds'
ManifestType: defaultLocale
${tail}")
